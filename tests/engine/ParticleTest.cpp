// Particles: designer plist keys read into the configuration, bad files refused with a
// named error, bursts that finish and remove themselves, setters, seeds and drawn pixels.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>

#include "engine/EffectsFixture.h"
#include "engine/ParticleSystem.h"
#include "engine/Plist.h"
#include "engine/Sprite.h"

using namespace engine;
using effects_test::LogCapture;
using effects_test::near;
using effects_test::Pixels;

namespace {

// Checks particle effects from plist text to drawn pixels. One table of cases hands plists
// straight to readParticleConfig and compares single fields of the result; a second sends faulty
// files through ParticleSystem::create and searches the captured log. The remaining tests build
// whole systems and move time in one of two ways: by calling update by hand on a system outside
// the scene, or by adding the system to the fixture's scene and letting the Director or frame()
// run it. Stepping by hand gives an exact number of steps, while the scene is needed wherever
// removal from a parent or drawn pixels are checked.
struct KeyCase {
  const char* file;
  // Serves as a label only: it goes into the test name and the failure message and is never looked
  // up in the plist, so it may name two keys or carry a remark.
  const char* key;  // the plist key (or keys) the value comes from
  // Picks the value to compare. The source position is a separate argument because
  // readParticleConfig returns it beside the configuration, not inside it.
  std::function<float(const ParticleConfig&, Vec2 source)> read;
  float expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.file << ": " << c.key; }

class EffectsParticleKeys : public effects_test::EffectsFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EffectsParticleKeys, KeyLandsInTheConfiguration) {
  const KeyCase& c = GetParam();
  const PlistValue dict = readPlistFile(c.file);
  // Stops here when the file did not parse to a dictionary, so that a bad fixture is reported once
  // as such and not as a wrong value.
  ASSERT_TRUE(dict.isDict());
  ParticleConfig config;
  Vec2 source;
  readParticleConfig(dict, config, source);
  EXPECT_FLOAT_EQ(c.read(config, source), c.expected) << c.key;
}

using C = const ParticleConfig&;
// Wraps an expression in a lambda whose parameters must be called c and s, since the expressions
// in the table use those names. The cast lets every kind of field share one float column: an int
// such as 42 becomes 42.0, and a comparison such as c.blend == BlendMode::Additive becomes 1 when
// true and 0 when false.
#define FIELD(expr) [](C c, Vec2 s) { return static_cast<float>(expr); }
// Some fields have names unlike their keys: maxRadius lands in startRadius and minRadius in
// endRadius, finish... keys land in end... fields, and rotationStart lands in startSpin. The two
// emission rate rows cover both sources of effectiveEmissionRate: the rate written in
// gravity.plist, 30, and the one derived in radius.plist from count and lifespan, 20.
INSTANTIATE_TEST_SUITE_P(
    Effects, EffectsParticleKeys,
    ::testing::Values(
        KeyCase{"gravity.plist", "emitterType", FIELD(c.emitter == ParticleConfig::Emitter::Gravity), 1},
        KeyCase{"gravity.plist", "maxParticles", FIELD(c.totalParticles), 42},
        KeyCase{"gravity.plist", "duration", FIELD(c.duration), 1.5f},
        KeyCase{"gravity.plist", "particleLifespan", FIELD(c.life), 0.75f},
        KeyCase{"gravity.plist", "particleLifespanVariance", FIELD(c.lifeVar), 0.25f},
        KeyCase{"gravity.plist", "emissionRate", FIELD(c.effectiveEmissionRate()), 30},
        KeyCase{"gravity.plist", "angle", FIELD(c.angle), 45},
        KeyCase{"gravity.plist", "angleVariance", FIELD(c.angleVar), 10},
        KeyCase{"gravity.plist", "startParticleSize", FIELD(c.startSize), 12},
        KeyCase{"gravity.plist", "startParticleSizeVariance", FIELD(c.startSizeVar), 2},
        KeyCase{"gravity.plist", "finishParticleSize", FIELD(c.endSize), 4},
        KeyCase{"gravity.plist", "finishParticleSizeVariance", FIELD(c.endSizeVar), 1},
        KeyCase{"gravity.plist", "startColorRed", FIELD(c.startColor.r), 1},
        KeyCase{"gravity.plist", "startColorGreen", FIELD(c.startColor.g), 0.5f},
        KeyCase{"gravity.plist", "startColorBlue", FIELD(c.startColor.b), 0.25f},
        KeyCase{"gravity.plist", "startColorAlpha", FIELD(c.startColor.a), 0.9f},
        KeyCase{"gravity.plist", "startColorVarianceRed", FIELD(c.startColorVar.r), 0.1f},
        KeyCase{"gravity.plist", "startColorVarianceBlue", FIELD(c.startColorVar.b), 0.3f},
        KeyCase{"gravity.plist", "startColorVarianceAlpha", FIELD(c.startColorVar.a), 0.05f},
        KeyCase{"gravity.plist", "finishColorGreen", FIELD(c.endColor.g), 0.4f},
        KeyCase{"gravity.plist", "finishColorBlue", FIELD(c.endColor.b), 0.8f},
        KeyCase{"gravity.plist", "finishColorAlpha", FIELD(c.endColor.a), 0},
        KeyCase{"gravity.plist", "finishColorVarianceRed", FIELD(c.endColorVar.r), 0.15f},
        KeyCase{"gravity.plist", "rotationStart", FIELD(c.startSpin), 15},
        KeyCase{"gravity.plist", "rotationStartVariance", FIELD(c.startSpinVar), 5},
        KeyCase{"gravity.plist", "rotationEnd", FIELD(c.endSpin), 90},
        KeyCase{"gravity.plist", "rotationEndVariance", FIELD(c.endSpinVar), 7},
        KeyCase{"gravity.plist", "sourcePositionx", FIELD(s.x), 160},
        KeyCase{"gravity.plist", "sourcePositiony", FIELD(s.y), 240},
        KeyCase{"gravity.plist", "sourcePositionVariancex", FIELD(c.posVar.x), 3},
        KeyCase{"gravity.plist", "sourcePositionVariancey", FIELD(c.posVar.y), 6},
        KeyCase{"gravity.plist", "gravityy", FIELD(c.gravity.y), -98},
        KeyCase{"gravity.plist", "speed", FIELD(c.speed), 120},
        KeyCase{"gravity.plist", "speedVariance", FIELD(c.speedVar), 20},
        KeyCase{"gravity.plist", "radialAcceleration", FIELD(c.radialAccel), -5},
        KeyCase{"gravity.plist", "radialAccelVariance", FIELD(c.radialAccelVar), 1.5f},
        KeyCase{"gravity.plist", "tangentialAcceleration", FIELD(c.tangentialAccel), 8},
        KeyCase{"gravity.plist", "tangentialAccelVariance", FIELD(c.tangentialAccelVar), 2.5f},
        KeyCase{"gravity.plist", "blendFuncSource 770 + blendFuncDestination 1",
                FIELD(c.blend == BlendMode::Additive), 1},
        KeyCase{"radius.plist", "emitterType", FIELD(c.emitter == ParticleConfig::Emitter::Radius), 1},
        KeyCase{"radius.plist", "maxRadius", FIELD(c.startRadius), 50},
        KeyCase{"radius.plist", "maxRadiusVariance", FIELD(c.startRadiusVar), 4},
        KeyCase{"radius.plist", "minRadius", FIELD(c.endRadius), 10},
        KeyCase{"radius.plist", "minRadiusVariance", FIELD(c.endRadiusVar), 2},
        KeyCase{"radius.plist", "rotatePerSecond", FIELD(c.rotatePerSecond), 180},
        KeyCase{"radius.plist", "rotatePerSecondVariance", FIELD(c.rotatePerSecondVar), 30},
        KeyCase{"radius.plist", "duration -1 (forever)", FIELD(c.duration), ParticleConfig::kForever},
        KeyCase{"radius.plist", "no emissionRate: maxParticles / particleLifespan", FIELD(c.effectiveEmissionRate()),
                20},
        KeyCase{"radius.plist", "blendFuncSource 770 + blendFuncDestination 771", FIELD(c.blend == BlendMode::Alpha),
                1},
        KeyCase{"embedded.plist", "blendFuncSource 1 + blendFuncDestination 1",
                FIELD(c.blend == BlendMode::Additive), 1}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so everything
      // else is flattened: "duration -1 (forever)" becomes "duration__1__forever_".
      std::string name = std::string(info.param.file) + "_" + info.param.key;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      // Names must also be unique within the suite. The index keeps two keys apart even if they
      // flatten to the same text; the first row ends up as gravity_plist_emitterType_0.
      return name + "_" + std::to_string(info.index);
    });
#undef FIELD

struct BadFileCase {
  const char* file;
  const char* logged;  // what the error line says besides the file name
};
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.file; }

class EffectsParticleBadFiles : public effects_test::EffectsFixture,
                                public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(EffectsParticleBadFiles, NullNodeAndAnErrorNamingTheFile) {
  // Has to exist before create is called, so that the error lines written during the load are
  // there to be searched.
  const LogCapture log;
  EXPECT_FALSE(ParticleSystem::create(GetParam().file));
  // On failure the last captured line is shown. The check for an empty log comes first because
  // back() on an empty container is undefined.
  EXPECT_TRUE(log.has(GetParam().file, GetParam().logged)) << (log.lines().empty() ? "" : log.lines().back());
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectsParticleBadFiles,
                         ::testing::Values(BadFileCase{"no-such-effect.plist", "not found"},
                                           BadFileCase{"broken.plist", ""},
                                           BadFileCase{"missing-texture.plist", "no-such-spark.png"},
                                           BadFileCase{"bad-embedded.plist", "textureImageData"}),
                         [](const ::testing::TestParamInfo<BadFileCase>& info) {
                           // The file name alone is enough here, with no index, as long as each
                           // file appears in one row only: "no-such-effect.plist" becomes
                           // "no_such_effect_plist".
                           std::string name = info.param.file;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

using EffectsParticles = effects_test::EffectsFixture;

TEST_F(EffectsParticles, PlistGivesPlacedTexturedSystem) {
  RefPtr<ParticleSystem> fromFile = ParticleSystem::create("gravity.plist");
  ASSERT_TRUE(fromFile);
  // The position comes from the sourcePositionx and sourcePositiony keys, the same 160 and 240 the
  // key table expects; nothing in this test places the system.
  EXPECT_EQ(fromFile->getPosition(), Vec2(160, 240));
  ASSERT_TRUE(fromFile->getTexture());
  EXPECT_EQ(fromFile->getTexture()->getPixelsWide(), 8);
  EXPECT_EQ(fromFile->getTotalParticles(), 42);

  RefPtr<ParticleSystem> embedded = ParticleSystem::create("embedded.plist");
  ASSERT_TRUE(embedded) << "the texture inside the plist stands in for the missing file";
  ASSERT_TRUE(embedded->getTexture());
  EXPECT_EQ(embedded->getTexture()->getPixelsWide(), 8);
}

TEST_F(EffectsParticles, BurstFinishesAndRemovesItself) {
  RefPtr<ParticleSystem> burst = ParticleSystem::create("embedded.plist");  // 0.2 s of emission, 0.3 s lives
  ASSERT_TRUE(burst);
  burst->setAutoRemoveOnFinish(true);
  burst->setPosition(160, 240);
  scene->addChild(burst);
  // The highest count seen while running. It has to be gathered on the way, because by the time
  // the system has removed itself its particles are gone.
  int most = 0;
  // A plain pointer is enough for the lambda: burst holds its own reference, so the system
  // outlives its removal from the scene and can still be asked for its parent and its finished
  // state.
  ParticleSystem* watched = burst.get();
  const bool removed = Director::getInstance().advanceUntil(
      [&] {
        // The condition doubles as the sampling point: each time it is evaluated the count is
        // recorded before the parent is checked. By the figures above the last particle dies at
        // about 0.5 s, well inside the 2 s limit.
        most = std::max(most, watched->getParticleCount());
        return watched->getParent() == nullptr;
      },
      2.0);
  EXPECT_TRUE(removed);
  EXPECT_GT(most, 0) << "it showed particles before it went";
  EXPECT_LE(most, 10) << "never more than maxParticles";
  EXPECT_TRUE(burst->isFinished());
  EXPECT_GE(Director::getInstance().getTotalTime(), 0.3) << "not before its particles lived their 0.3 s";
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(EffectsParticles, WithoutAutoRemovalAFinishedSystemStays) {
  RefPtr<ParticleSystem> burst = ParticleSystem::create("embedded.plist");
  ASSERT_TRUE(burst);
  scene->addChild(burst);
  // One second is past the 0.2 s of emission plus the 0.3 s lives, so the system has finished.
  // Automatic removal was not asked for, so it must still be a child of the scene.
  Director::getInstance().advance(1.0);
  EXPECT_TRUE(burst->isFinished());
  EXPECT_EQ(burst->getParent(), scene.get());
}

TEST_F(EffectsParticles, ForeverSystemsKeepGoingUntilStopped) {
  RefPtr<ParticleSystem> ring = ParticleSystem::create("radius.plist");
  ASSERT_TRUE(ring);
  // Switched on so that a system which wrongly finished within the 3 s below would also lose its
  // parent, and the check on getParent would catch it.
  ring->setAutoRemoveOnFinish(true);
  scene->addChild(ring);
  Director::getInstance().advance(3.0);
  EXPECT_TRUE(ring->isActive());
  EXPECT_EQ(ring->getParent(), scene.get());
  // Stopping is not expected to remove the system at once; the wait that follows allows up to 2 s
  // for it to finish and go.
  ring->stopSystem();
  EXPECT_TRUE(Director::getInstance().advanceUntil([&] { return ring->getParent() == nullptr; }, 2.0));
}

// The colour bomb's trail: duration, count, sizes, position spread and colours set in code.
TEST_F(EffectsParticles, SettersShapeWhatIsEmitted) {
  RefPtr<ParticleSystem> trail = ParticleSystem::create("gravity.plist");
  ASSERT_TRUE(trail);
  trail->setSeed(1);  // the default seed counts the systems made before, which other tests change
  trail->setDuration(0.5f);
  trail->setTotalParticles(20);
  trail->setStartSize(10);
  // With no variance and equal start and end sizes, a particle is exactly 10 at any age, so the
  // loop below can check size without knowing how old each one is. The colours are fixed in the
  // same way.
  trail->setStartSizeVar(0);
  trail->setEndSize(10);
  trail->setEndSizeVar(0);
  trail->setPosVar({3, 3});
  trail->setSpeed(0);
  trail->setSpeedVar(0);
  trail->setGravity({0, 0});
  const Color4F colour{1, 0, 1, 1};
  trail->setStartColor(colour);
  trail->setStartColorVar({0, 0, 0, 0});
  trail->setEndColor(colour);
  trail->setEndColorVar({0, 0, 0, 0});
  // At 1000 a second the 20 allowed are reached after 0.02 s, that is within two steps of 1/60 s.
  // Lives of 2 s outlast the whole second simulated here, so none dies and the count must be
  // exactly 20.
  trail->setEmissionRate(1000);
  trail->setLife(2);
  trail->setLifeVar(0);
  // 30 steps of 1/60 s add up to the 0.5 s duration. The system is in no scene, so only these
  // calls move it.
  for (int i = 0; i < 30; ++i) trail->update(1.0f / 60);
  EXPECT_EQ(trail->getParticleCount(), 20) << "the count caps the particles alive";
  for (const ParticleSystem::Particle& p : trail->getParticles()) {
    EXPECT_FLOAT_EQ(p.size, 10);
    // The position variance allows 3 units either way from the system's origin; the extra 0.001
    // absorbs float rounding.
    EXPECT_LE(std::abs(p.pos.x), 3.0f + 1e-3f);
    EXPECT_LE(std::abs(p.pos.y), 3.0f + 1e-3f);
    EXPECT_FLOAT_EQ(p.color.r, 1);
    EXPECT_FLOAT_EQ(p.color.g, 0);
  }
  // Brings the time to 1 s, twice the duration. isActive speaks of emission, not of living
  // particles: those born early still have about a second to live.
  for (int i = 0; i < 30; ++i) trail->update(1.0f / 60);
  EXPECT_FALSE(trail->isActive()) << "emission ends after the duration";
}

TEST_F(EffectsParticles, SeedRepeatsTheSequenceAndSystemsDoNotShareIt) {
  // Seeds, restarts and steps a system, then returns the x positions as a fingerprint of its
  // random sequence. Both the seed and the reset are needed, since a used system would otherwise
  // start with old particles. The 20 steps cover a third of a second, about 10 particles at 30 a
  // second, all younger than the shortest life of 0.5 s.
  const auto run = [](ParticleSystem& s, uint64_t seed) {
    s.setSeed(seed);
    s.resetSystem();
    for (int i = 0; i < 20; ++i) s.update(1.0f / 60);
    std::vector<float> xs;
    for (const ParticleSystem::Particle& p : s.getParticles()) xs.push_back(p.pos.x);
    return xs;
  };
  RefPtr<ParticleSystem> a = ParticleSystem::create("gravity.plist");
  RefPtr<ParticleSystem> b = ParticleSystem::create("gravity.plist");
  ASSERT_TRUE(a && b);
  const std::vector<float> first = run(*a, 7);
  ASSERT_FALSE(first.empty());
  // Compared bit for bit without tolerance: the same seed and the same steps must repeat the very
  // same arithmetic, in a different system too.
  EXPECT_EQ(run(*b, 7), first) << "one seed, one sequence";
  EXPECT_NE(run(*b, 8), first);
  // Drawing from one system leaves another's sequence alone.
  run(*a, 7);
  // Makes b use up many random numbers between two runs of a. If the systems shared one generator,
  // this is what would disturb a.
  for (int i = 0; i < 50; ++i) b->update(1.0f / 60);
  a->setSeed(7);
  EXPECT_EQ(run(*a, 7), first);
}

TEST_F(EffectsParticles, DrawnTintedAndAdditive) {
  scene->addChild(LayerColor::create({0, 0, 255, 255}));
  ParticleConfig config;
  // One particle that is born almost at once and lives 10 s, with constant size and colour, so the
  // picture does not depend on the moment it is read.
  config.totalParticles = 1;
  config.emissionRate = 1000;
  config.life = 10;
  config.startSize = config.endSize = 20;
  config.startColor = config.endColor = {1, 0, 0, 1};
  config.blend = BlendMode::Additive;
  // The white texture leaves the tint as the only source of colour. The texture's temporary
  // reference ends with this statement, so the system has to hold one of its own to draw later.
  RefPtr<ParticleSystem> glow = ParticleSystem::createWithConfig(config, effects_test::solidTexture(8, 8, {255, 255, 255, 255}).get());
  glow->setPosition(100, 100);
  scene->addChild(glow);
  frame();
  frame();
  surface->screenshot(outPath("particle-additive.png"));
  const Pixels pixels(surface->renderer());
  // Additive red over blue sums to (255, 0, 255). Plain alpha blending of the opaque red would
  // have covered the blue and given (255, 0, 0).
  EXPECT_TRUE(near(pixels.atDesign(100, 100), {255, 0, 255, 255})) << pixels.atDesign(100, 100);
  // A size of 20 around x = 100 reaches from 90 to 110, so at 115 only the blue background may
  // show.
  EXPECT_TRUE(near(pixels.atDesign(115, 100), {0, 0, 255, 255})) << "20 units across, no more";
}

// A showcase frame of both emitters from their plists, to look at.
TEST_F(EffectsParticles, ShowcaseFrame) {
  RefPtr<ParticleSystem> fountain = ParticleSystem::create("gravity.plist");
  RefPtr<ParticleSystem> ring = ParticleSystem::create("radius.plist");
  ASSERT_TRUE(fountain && ring);
  fountain->setPosition(100, 200);
  ring->setPosition(220, 300);
  scene->addChild(fountain);
  scene->addChild(ring);
  // In 0.8 s the fountain emits about 24 particles at 30 a second and the ring about 16 at 20 a
  // second, so the limit of 10 below leaves room for some to have died.
  Director::getInstance().advance(0.8);
  EXPECT_GT(fountain->getParticleCount(), 10);
  EXPECT_GT(ring->getParticleCount(), 10);
  const Pixels pixels(surface->renderer());
  int lit = 0;
  // Looks at every second pixel both ways, a quarter of the picture. Red and green together must
  // pass 60, so dark and purely blue pixels do not count as lit.
  for (int y = 0; y < pixels.height(); y += 2)
    for (int x = 0; x < pixels.width(); x += 2) lit += pixels.at(x, y).r + pixels.at(x, y).g > 60;
  EXPECT_GT(lit, 200);
  // The checks before this do not stop the test, so the picture is written even when too little
  // was lit.
  surface->screenshot(outPath("particles-showcase.png"));
}

}  // namespace
