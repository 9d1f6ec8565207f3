// ParticleSystem: emission, the gravity and radius emitters, and the one-batch particle draw.
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Director.h"
#include "engine/Log.h"

namespace engine {
namespace {

constexpr const char* kTimerKey = "particle-system";
constexpr uint64_t kSplitMixStep = 0x9E3779B97F4A7C15ull;
constexpr float kDegToRad = static_cast<float>(M_PI / 180.0);

// Each system gets its own default seed, in creation order, so a run repeats itself.
uint64_t g_systemsCreated = 0;

uint64_t splitMix(uint64_t& state) {
  uint64_t z = (state += kSplitMixStep);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

Vec2 normalised(Vec2 v) {
  const float length = v.length();
  return length > 0 ? v / length : Vec2{0, 0};
}

Color4F varied(Color4F base, Color4F variance, float r, float g, float b, float a) {
  return {clamp01(base.r + variance.r * r), clamp01(base.g + variance.g * g), clamp01(base.b + variance.b * b),
          clamp01(base.a + variance.a * a)};
}

}  // namespace

float ParticleConfig::effectiveEmissionRate() const {
  if (emissionRate > 0) return emissionRate;
  return static_cast<float>(totalParticles) / std::max(life, 1e-3f);
}

ParticleSystem::ParticleSystem() {
  uint64_t state = ++g_systemsCreated;
  m_random = splitMix(state);
}

RefPtr<ParticleSystem> ParticleSystem::createWithConfig(const ParticleConfig& config, Texture* texture) {
  RefPtr<ParticleSystem> system(new ParticleSystem());
  system->setConfig(config);
  system->m_texture = texture;
  return system;
}

void ParticleSystem::setConfig(const ParticleConfig& config) {
  m_config = config;
  setTotalParticles(config.totalParticles);
}

void ParticleSystem::setTotalParticles(int count) {
  m_config.totalParticles = std::max(0, count);
  const size_t most = static_cast<size_t>(m_config.totalParticles);
  if (m_particles.size() > most) m_particles.resize(most);
  if (m_lives.size() > most - m_particles.size()) m_lives.resize(most - m_particles.size());
}

float ParticleSystem::nextSigned() {
  // 24 random bits give every float step of [0, 1) the same chance.
  const float unit = static_cast<float>(splitMix(m_random) >> 40) / static_cast<float>(1u << 24);
  return unit * 2 - 1;
}

void ParticleSystem::resetSystem() {
  m_active = true;
  m_elapsed = 0;
  m_emitCounter = 0;
  m_particles.clear();
  m_lives.clear();
}

void ParticleSystem::stopSystem() {
  m_active = false;
  m_elapsed = m_config.duration;
  m_emitCounter = 0;
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  schedule([this](float dt) { update(dt); }, 0, kTimerKey);
}

void ParticleSystem::onExit() {
  unschedule(kTimerKey);  // the timer would keep this node alive
  Node::onExit();
}

Vec2 ParticleSystem::emitterOrigin() const {
  const AffineTransform& t = nodeToParentTransform();
  return {t.tx, t.ty};
}

int ParticleSystem::drawsPerParticle() const {
  // Life, spread (2), start and end colours (8), start size, end size when it has one, spins (2), angle,
  // and three per emitter: speed and accelerations, or radii and rotation.
  return 1 + 2 + 8 + 1 + (m_config.endSize != ParticleConfig::kSameAsStart ? 1 : 0) + 2 + 1 + 3;
}

void ParticleSystem::emitParticle() {
  const ParticleConfig& c = m_config;
  // One allocation for the whole burst rather than one per doubling.
  if (m_particles.capacity() < static_cast<size_t>(c.totalParticles)) m_particles.reserve(c.totalParticles);
  Particle p;
  p.timeToLive = std::max(0.0f, c.life + c.lifeVar * nextSigned());
  p.pos = {c.posVar.x * nextSigned(), c.posVar.y * nextSigned()};
  p.origin = emitterOrigin();
  const float life = std::max(p.timeToLive, 1e-6f);
  startLooks(p, life);
  startMotion(p, life);
  m_particles.push_back(p);
}

void ParticleSystem::startLooks(Particle& p, float life) {
  const ParticleConfig& c = m_config;
  const float r1 = nextSigned(), r2 = nextSigned(), r3 = nextSigned(), r4 = nextSigned();
  const float r5 = nextSigned(), r6 = nextSigned(), r7 = nextSigned(), r8 = nextSigned();
  const Color4F start = varied(c.startColor, c.startColorVar, r1, r2, r3, r4);
  const Color4F end = varied(c.endColor, c.endColorVar, r5, r6, r7, r8);
  p.color = start;
  p.deltaColor = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                  (end.a - start.a) / life};

  p.size = std::max(0.0f, c.startSize + c.startSizeVar * nextSigned());
  if (c.endSize != ParticleConfig::kSameAsStart) {
    const float endSize = std::max(0.0f, c.endSize + c.endSizeVar * nextSigned());
    p.deltaSize = (endSize - p.size) / life;
  }
  p.rotation = c.startSpin + c.startSpinVar * nextSigned();
  const float endSpin = c.endSpin + c.endSpinVar * nextSigned();
  p.deltaRotation = (endSpin - p.rotation) / life;
}

void ParticleSystem::startMotion(Particle& p, float life) {
  const ParticleConfig& c = m_config;
  const float angle = (c.angle + c.angleVar * nextSigned()) * kDegToRad;
  if (c.emitter == ParticleConfig::Emitter::Gravity) {
    const float speed = c.speed + c.speedVar * nextSigned();
    p.dir = Vec2{std::cos(angle), std::sin(angle)} * speed;
    p.radialAccel = c.radialAccel + c.radialAccelVar * nextSigned();
    p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * nextSigned();
  } else {
    p.angle = angle;
    p.radius = c.startRadius + c.startRadiusVar * nextSigned();
    const float endRadius = c.endRadius + c.endRadiusVar * nextSigned();
    p.deltaRadius = (endRadius - p.radius) / life;
    p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVar * nextSigned()) * kDegToRad;
    // The spread stays as a fixed offset of the circle's centre.
    p.dir = p.pos;
    p.pos = p.dir + Vec2{-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
  }
}

void ParticleSystem::stepParticle(Particle& p, float dt) const {
  if (m_config.emitter == ParticleConfig::Emitter::Gravity) {
    const Vec2 radial = normalised(p.pos);
    const Vec2 tangential{-radial.y, radial.x};
    const Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + m_config.gravity;
    p.dir += accel * dt;
    p.pos += p.dir * dt;
  } else {
    p.angle += p.degreesPerSecond * dt;
    p.radius += p.deltaRadius * dt;
    p.pos = p.dir + Vec2{-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
  }
  p.color = {clamp01(p.color.r + p.deltaColor.r * dt), clamp01(p.color.g + p.deltaColor.g * dt),
             clamp01(p.color.b + p.deltaColor.b * dt), clamp01(p.color.a + p.deltaColor.a * dt)};
  p.size = std::max(0.0f, p.size + p.deltaSize * dt);
  p.rotation += p.deltaRotation * dt;
}

void ParticleSystem::update(float dt) {
  const bool drawn = !Director::getInstance().neverDraws();
  // A long step (the clock jumping over quiet frames) is taken in pieces, so particles are still
  // born spread over it and live their lives as they would frame by frame.
  while (dt > kLongestStep) {
    simulate(kLongestStep, drawn);
    dt -= kLongestStep;
  }
  simulate(dt, drawn);
  if (m_autoRemove && isFinished() && getParent()) {
    RefPtr<ParticleSystem> keep(this);
    removeFromParent(true);
  }
}

void ParticleSystem::simulate(float dt, bool drawn) {
  const size_t capacity = static_cast<size_t>(m_config.totalParticles);
  if (m_active) {
    const float rate = m_config.effectiveEmissionRate();
    if (rate > 0) {
      const float interval = 1.0f / rate;
      if (m_particles.size() + m_lives.size() < capacity) m_emitCounter += dt;
      if (drawn) {
        while (m_particles.size() + m_lives.size() < capacity && m_emitCounter > interval) {
          emitParticle();
          m_emitCounter -= interval;
        }
      } else {
        emitLives(capacity, interval);
      }
    }
    m_elapsed += dt;
    if (m_config.duration != ParticleConfig::kForever && m_elapsed > m_config.duration) stopSystem();
  }

  for (size_t i = 0; i < m_particles.size();) {
    Particle& p = m_particles[i];
    p.timeToLive -= dt;
    if (p.timeToLive > 0) {
      if (drawn) stepParticle(p, dt);
      ++i;
    } else {
      p = m_particles.back();
      m_particles.pop_back();
    }
  }
  if (ageLives(m_lives.data(), m_lives.size(), dt)) dropSpentLives();
}

void ParticleSystem::emitLives(size_t capacity, float interval) {
  // How many are due depends only on the counter and the room left, so the lives are counted first
  // and then drawn straight into their places.
  const size_t alive = m_particles.size() + m_lives.size();
  size_t due = 0;
  while (alive + due < capacity && m_emitCounter > interval) {
    ++due;
    m_emitCounter -= interval;
  }
  if (due == 0) return;
  if (m_lives.capacity() < capacity) m_lives.reserve(capacity);
  // Only the life counts when nothing will draw; the random sequence moves on as if every draw was
  // taken, so the next particle's life is the one it would have had.
  const ParticleConfig& c = m_config;
  const uint64_t skipped = kSplitMixStep * static_cast<uint64_t>(drawsPerParticle() - 1);
  const size_t first = m_lives.size();
  m_lives.resize(first + due);
  float* lives = m_lives.data() + first;
  for (size_t i = 0; i < due; ++i) {
    lives[i] = std::max(0.0f, c.life + c.lifeVar * nextSigned());
    m_random += skipped;
  }
}

bool ParticleSystem::ageLives(float* lives, size_t count, float dt) {
  // Every life loses the step, four at a time in the vector unit (the width every target has); a
  // lane goes to zero in `alive` when its life is spent.
  using Lanes = float __attribute__((vector_size(4 * sizeof(float))));
  using Mask = int __attribute__((vector_size(4 * sizeof(int))));
  constexpr size_t kLanes = 4;
  Mask alive = {-1, -1, -1, -1};
  size_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    Lanes block;
    std::memcpy(&block, lives + i, sizeof block);
    block -= dt;
    std::memcpy(lives + i, &block, sizeof block);
    alive &= block > 0;
  }
  bool spent = false;
  for (size_t k = 0; k < kLanes; ++k) spent |= alive[k] == 0;
  for (; i < count; ++i) {
    lives[i] -= dt;
    spent |= !(lives[i] > 0);
  }
  return spent;
}

void ParticleSystem::dropSpentLives() {
  // The order the lives are kept in is the one stepping them one by one gave: a spent life takes the
  // last one's place, which is looked at next.
  float* lives = m_lives.data();
  size_t count = m_lives.size();
  for (size_t i = 0; i < count;) {
    if (lives[i] > 0) ++i;
    else lives[i] = lives[--count];
  }
  m_lives.resize(count);
}

void ParticleSystem::draw(Renderer& renderer, const DrawContext& self) {
  if (m_particles.empty() || self.opacity == 0) return;
  const AffineTransform& t = self.transform;
  // Free particles stay where they were born: shift each by how far the emitter has moved
  // since, carried into world space by the parent's linear part.
  AffineTransform parent = nodeToParentTransform().inverted().then(t);
  const Vec2 origin = emitterOrigin();
  const bool free = m_positionType == ParticlePositionType::Free;

  const size_t n = m_particles.size();
  m_vertices.resize(n * 4);
  const float tint[3] = {self.color.r / 255.0f, self.color.g / 255.0f, self.color.b / 255.0f};
  const float fade = self.opacity / 255.0f;
  for (size_t i = 0; i < n; ++i) {
    const Particle& p = m_particles[i];
    Vec2 centre = t.apply(p.pos);
    if (free) {
      const Vec2 moved = p.origin - origin;
      centre += Vec2{parent.a * moved.x + parent.c * moved.y, parent.b * moved.x + parent.d * moved.y};
    }
    const float half = p.size / 2;
    // Spin is clockwise on screen, like node rotation.
    const float radians = -p.rotation * kDegToRad;
    const float cs = std::cos(radians) * half, sn = std::sin(radians) * half;
    const Vec2 right{cs, sn}, up{-sn, cs};  // node-space half axes
    const Vec2 worldRight{t.a * right.x + t.c * right.y, t.b * right.x + t.d * right.y};
    const Vec2 worldUp{t.a * up.x + t.c * up.y, t.b * up.x + t.d * up.y};
    const Color4B colour =
        Color4F{p.color.r * tint[0], p.color.g * tint[1], p.color.b * tint[2], p.color.a * fade}.toColor4B();
    Vertex* q = &m_vertices[i * 4];
    q[0] = {centre - worldRight - worldUp, {0, 1}, colour};
    q[1] = {centre + worldRight - worldUp, {1, 1}, colour};
    q[2] = {centre - worldRight + worldUp, {0, 0}, colour};
    q[3] = {centre + worldRight + worldUp, {1, 0}, colour};
  }
  renderer.drawQuadBatch(m_texture.get(), m_vertices.data(), static_cast<int>(n), m_config.blend);
}

}  // namespace engine
