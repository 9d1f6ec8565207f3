// A run that never draws (the bot): pictures are measured at once and decoded when their pixels are
// first asked for, giving the very pixels an eager load gives; particles keep only their lifetimes
// and still end, and remove themselves, on the frame a drawn run would.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "EffectsFixture.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {

// Sets the director's never-draws switch for one scope.
class NeverDraws {
 public:
  NeverDraws() { Director::getInstance().setNeverDraws(true); }
  ~NeverDraws() { Director::getInstance().setNeverDraws(false); }
  NeverDraws(const NeverDraws&) = delete;
  NeverDraws& operator=(const NeverDraws&) = delete;
};

// How a burst is stepped: frames per step in turn (long steps are taken in pieces), and after which
// step (-1: never) its most particles are cut to `cutTo`, which keeps the first lives in its list.
struct BurstSteps {
  std::vector<int> framesPerStep{1};
  int cutAfterStep = -1;
  int cutTo = 0;
};

class NeverDrawnRun : public effects_test::EffectsFixture {
 protected:
  // Steps a burst until it removes itself: its particle count after each step.
  std::vector<int> burstLife(const char* file, const BurstSteps& steps = {}) {
    RefPtr<ParticleSystem> burst = ParticleSystem::create(file);
    EXPECT_TRUE(burst);
    if (!burst) return {};
    burst->setSeed(11);
    burst->setAutoRemoveOnFinish(true);
    burst->setPosition(160, 240);
    scene->addChild(burst);
    std::vector<int> counts;
    while (burst->getParent() && counts.size() < 600) {
      const int frames = steps.framesPerStep[counts.size() % steps.framesPerStep.size()];
      burst->update(static_cast<float>(frames * Director::kFrameInterval));
      if (static_cast<int>(counts.size()) == steps.cutAfterStep) burst->setTotalParticles(steps.cutTo);
      counts.push_back(burst->getParticleCount());
    }
    return counts;
  }
};

TEST_F(NeverDrawnRun, ParticlesLiveAndEndOnTheSameFrames) {
  struct Case {
    const char* file;
    BurstSteps steps;
  };
  // Cutting a burst after some lives have ended shows the order the survivors are kept in.
  const Case cases[] = {
      {"embedded.plist", {}},
      {"gravity.plist", {}},
      {"gravity.plist", {{1, 3, 7, 1, 2}, -1, 0}},
      {"gravity.plist", {{1}, 50, 12}},
      {"gravity.plist", {{2, 1, 9}, 20, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.file << " cut after step " << c.steps.cutAfterStep);
    const std::vector<int> drawn = burstLife(c.file, c.steps);
    std::vector<int> undrawn;
    {
      const NeverDraws scope;
      undrawn = burstLife(c.file, c.steps);
    }
    ASSERT_FALSE(drawn.empty());
    EXPECT_LT(drawn.size(), 600u) << "the burst ends";
    EXPECT_EQ(undrawn, drawn) << "same count of particles step by step, removed on the same step";
  }
}

TEST_F(NeverDrawnRun, PicturesDecodeWhenTheirPixelsAreAskedFor) {
  const std::string path = std::string(effects_test::kFixtures) + "/bands.png";
  RefPtr<Texture> eager = Texture::createFromFile(path);
  ASSERT_TRUE(eager);
  RefPtr<Texture> deferred;
  {
    const NeverDraws scope;
    deferred = Texture::createFromFile(path);
  }
  ASSERT_TRUE(deferred);
  EXPECT_EQ(deferred->getPixelsWide(), eager->getPixelsWide());
  EXPECT_EQ(deferred->getPixelsHigh(), eager->getPixelsHigh());
  const int w = eager->getPixelsWide(), h = eager->getPixelsHigh();
  EXPECT_EQ(deferred->alphaAt(w / 2, h / 2), eager->alphaAt(w / 2, h / 2));
  const SDL_Surface* a = eager->getSurface();
  const SDL_Surface* b = deferred->getSurface();
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->pitch, b->pitch);
  EXPECT_EQ(std::memcmp(a->pixels, b->pixels, static_cast<size_t>(a->pitch) * a->h), 0) << "the very same pixels";
}

TEST_F(NeverDrawnRun, APictureThatFailsToDecodeLaterShowsNothing) {
  // A PNG header with nothing after it: measured at once, refused when its pixels are wanted.
  const std::string path = outPath("header-only.png");
  {
    std::ifstream in(std::string(effects_test::kFixtures) + "/bands.png", std::ios::binary);
    std::string head(33, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(path, std::ios::binary) << head;
  }
  RefPtr<Texture> deferred;
  {
    const NeverDraws scope;
    deferred = Texture::createFromFile(path);
  }
  ASSERT_TRUE(deferred);
  EXPECT_GT(deferred->getPixelsWide(), 0);
  const effects_test::LogCapture log;
  EXPECT_EQ(deferred->getSurface(), nullptr);
  EXPECT_EQ(deferred->alphaAt(0, 0), 0);
  EXPECT_TRUE(log.has("header-only.png")) << "the failure names the file";
  EXPECT_FALSE(Texture::createFromFile(path)) << "a drawn run refuses the file at once, as before";
}

}  // namespace
