// ParticleSystem: particle effects from particle-designer plists, simulated on the director's clock.
//
// Each system draws its particles as textured quads in one batch. Its random draws come from
// a source of its own (seedable), so effects never disturb the game's random sequence.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"

namespace engine {

class PlistValue;

// Everything that shapes an effect. Distances in design units, times in seconds, angles in
// degrees (emission angles counter-clockwise from +x; spin clockwise like node rotation).
struct ParticleConfig {
  enum class Emitter { Gravity, Radius };
  static constexpr float kSameAsStart = -1;  // endSize: keep the start size
  static constexpr float kForever = -1;      // duration: emit until stopped
  // The most a file may ask for: particles alive at once, and a particle's size (start or end,
  // and each variance) in design units — a screen and a half, drawn at most 2048 pixels across.
  static constexpr int kMaxParticles = 10000;
  static constexpr float kMaxSize = 512;

  Emitter emitter = Emitter::Gravity;
  int totalParticles = 100;  // the most alive at once
  float duration = kForever;
  float emissionRate = 0;    // particles per second; 0 means totalParticles / life
  float life = 1, lifeVar = 0;
  float angle = 90, angleVar = 0;
  float startSize = 16, startSizeVar = 0, endSize = kSameAsStart, endSizeVar = 0;
  Color4F startColor{1, 1, 1, 1}, startColorVar{0, 0, 0, 0};
  Color4F endColor{1, 1, 1, 0}, endColorVar{0, 0, 0, 0};
  float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
  Vec2 posVar;  // birth places spread this far either side of the emitter

  // Gravity emitter.
  Vec2 gravity;
  float speed = 0, speedVar = 0;
  float radialAccel = 0, radialAccelVar = 0;
  float tangentialAccel = 0, tangentialAccelVar = 0;

  // Radius emitter: particles start on a circle and spiral from startRadius to endRadius.
  float startRadius = 0, startRadiusVar = 0, endRadius = 0, endRadiusVar = 0;
  float rotatePerSecond = 0, rotatePerSecondVar = 0;

  BlendMode blend = BlendMode::Alpha;

  // Particles per second actually used.
  float effectiveEmissionRate() const;
};

// Fills `out` from a particle-designer dictionary; keys left out keep the defaults above. Every
// number is clamped to a sane range (a value outside it, or not a number, is logged naming `file`
// and the key). `sourcePosition` receives sourcePositionx/y (where the emitter starts in its parent).
void readParticleConfig(const PlistValue& dict, ParticleConfig& out, Vec2& sourcePosition,
                        const std::string& file = "");

// What happens to particles already out when the emitter moves.
enum class ParticlePositionType {
  Free,     // they stay where they were born in the parent's space (trails)
  Grouped,  // they move with the emitter
};

class ParticleSystem : public Node {
 public:
  struct Particle {
    Vec2 pos;     // from the emitter, in the emitter's space
    Vec2 origin;  // the emitter's place in its parent when this particle was born
    Color4F color, deltaColor;
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;
    float timeToLive = 0;
    Vec2 dir;  // gravity emitter: velocity
    float radialAccel = 0, tangentialAccel = 0;
    float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;  // radius emitter (radians)
  };

  // From a particle-designer plist (found through the search paths; its texture beside it,
  // by its own name, or embedded). Null and a logged error naming the file when the plist is
  // missing or malformed or its texture cannot be had.
  // A file's description is parsed once and kept while the file stays the same on disk.
  static RefPtr<ParticleSystem> create(const std::string& plistFile);
  // Reads a plist's description and texture ahead of its first burst, as create() would; false
  // (logged) when create() would fail.
  static bool preloadFile(const std::string& plistFile);
  // From a configuration and a texture (null: flat-coloured squares).
  static RefPtr<ParticleSystem> createWithConfig(const ParticleConfig& config, Texture* texture);

  // Removes itself (with clean-up) from its parent once it has stopped and every particle died.
  void setAutoRemoveOnFinish(bool on) { m_autoRemove = on; }
  bool isAutoRemoveOnFinish() const { return m_autoRemove; }

  void setDuration(float seconds) { m_config.duration = seconds; }
  float getDuration() const { return m_config.duration; }
  // The most particles alive at once; the emission rate is left as it is.
  void setTotalParticles(int count);
  int getTotalParticles() const { return m_config.totalParticles; }
  void setEmissionRate(float perSecond) { m_config.emissionRate = perSecond; }
  void setLife(float seconds) { m_config.life = seconds; }
  void setLifeVar(float seconds) { m_config.lifeVar = seconds; }
  void setStartSize(float size) { m_config.startSize = size; }
  void setStartSizeVar(float size) { m_config.startSizeVar = size; }
  // ParticleConfig::kSameAsStart keeps each particle at its start size.
  void setEndSize(float size) { m_config.endSize = size; }
  void setEndSizeVar(float size) { m_config.endSizeVar = size; }
  void setStartColor(Color4F color) { m_config.startColor = color; }
  void setStartColorVar(Color4F color) { m_config.startColorVar = color; }
  void setEndColor(Color4F color) { m_config.endColor = color; }
  void setEndColorVar(Color4F color) { m_config.endColorVar = color; }
  void setPosVar(Vec2 variance) { m_config.posVar = variance; }
  Vec2 getPosVar() const { return m_config.posVar; }
  void setGravity(Vec2 gravity) { m_config.gravity = gravity; }
  void setSpeed(float speed) { m_config.speed = speed; }
  void setSpeedVar(float speed) { m_config.speedVar = speed; }
  void setAngle(float degrees) { m_config.angle = degrees; }
  void setAngleVar(float degrees) { m_config.angleVar = degrees; }
  const ParticleConfig& getConfig() const { return m_config; }
  void setConfig(const ParticleConfig& config);

  void setPositionType(ParticlePositionType type) { m_positionType = type; }
  ParticlePositionType getPositionType() const { return m_positionType; }
  void setTexture(Texture* texture) { m_texture = texture; }
  Texture* getTexture() const { return m_texture.get(); }
  void setBlendMode(BlendMode blend) { m_config.blend = blend; }
  BlendMode getBlendMode() const { return m_config.blend; }

  // Restarts the random sequence of this system.
  void setSeed(uint64_t seed) { m_random = seed; }

  // Starts emitting again from the beginning, dropping the particles that are out.
  void resetSystem();
  // Stops emitting; particles already out live their lives.
  void stopSystem();
  bool isActive() const { return m_active; }
  // Stopped and no particle left.
  bool isFinished() const { return !m_active && m_particles.empty() && m_lives.empty(); }
  int getParticleCount() const { return static_cast<int>(m_particles.size() + m_lives.size()); }
  // The particles out, as drawn (in a run that never draws only their lives are kept, and this is empty).
  const std::vector<Particle>& getParticles() const { return m_particles; }

  // Advances the simulation by dt seconds (the node's timer does this every frame while running);
  // a step longer than kLongestStep is simulated in pieces of at most that.
  void update(float dt);
  static constexpr float kLongestStep = 0.1f;

  void onEnter() override;
  void onExit() override;
  void draw(Renderer& renderer, const DrawContext& self) override;

 protected:
  ParticleSystem();

 private:
  float nextSigned();  // uniform in [-1, 1]
  void simulate(float dt, bool drawn);
  // A drawn run: one particle with everything it needs to be drawn.
  void emitParticle();
  // A run that never draws: the lives of the particles due, the other draws skipped.
  void emitLives(size_t capacity, float interval);
  // Takes dt off every life; whether one of them is spent.
  static bool ageLives(float* lives, size_t count, float dt);
  // Drops the spent lives, keeping the others in the order a one-by-one pass leaves them.
  void dropSpentLives();
  // A new particle's colours, size and spin, start to end over its life (the draws in a fixed order).
  void startLooks(Particle& p, float life);
  // A new particle's direction and, by emitter, its speed and accelerations or its circle.
  void startMotion(Particle& p, float life);
  // How many random numbers one emitted particle takes.
  int drawsPerParticle() const;
  void stepParticle(Particle& p, float dt) const;
  Vec2 emitterOrigin() const;

  ParticleConfig m_config;
  RefPtr<Texture> m_texture;
  ParticlePositionType m_positionType = ParticlePositionType::Free;
  std::vector<Particle> m_particles;
  // The time left of each particle born while nothing draws: all that is kept of it.
  std::vector<float> m_lives;
  bool m_active = true;
  bool m_autoRemove = false;
  float m_elapsed = 0;
  float m_emitCounter = 0;
  uint64_t m_random;
  std::vector<Vertex> m_vertices;
};

}  // namespace engine
