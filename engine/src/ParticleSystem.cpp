// ParticleSystem: emission, the gravity and radius emitters, and the one-batch particle draw.
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>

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

void ParticleSystem::emitParticle(bool drawn) {
  const ParticleConfig& c = m_config;
  const float timeToLive = std::max(0.0f, c.life + c.lifeVar * nextSigned());
  if (!drawn) {
    // Only the life counts when nothing will draw; the random sequence moves on as if every draw was
    // taken, so the next particle's life is the one it would have had.
    m_random += kSplitMixStep * static_cast<uint64_t>(drawsPerParticle() - 1);
    if (m_lives.capacity() < static_cast<size_t>(c.totalParticles)) m_lives.reserve(c.totalParticles);
    m_lives.push_back(timeToLive);
    return;
  }
  // One allocation for the whole burst rather than one per doubling.
  if (m_particles.capacity() < static_cast<size_t>(c.totalParticles)) m_particles.reserve(c.totalParticles);
  Particle p;
  p.timeToLive = timeToLive;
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
  // A long step (the clock jumping over quiet frames) is taken in pieces, so particles are still
  // born spread over it and live their lives as they would frame by frame.
  while (dt > kLongestStep) {
    simulate(kLongestStep);
    dt -= kLongestStep;
  }
  simulate(dt);
  if (m_autoRemove && isFinished() && getParent()) {
    RefPtr<ParticleSystem> keep(this);
    removeFromParent(true);
  }
}

void ParticleSystem::simulate(float dt) {
  const size_t capacity = static_cast<size_t>(m_config.totalParticles);
  const bool drawn = !Director::getInstance().neverDraws();
  if (m_active) {
    const float rate = m_config.effectiveEmissionRate();
    if (rate > 0) {
      const float interval = 1.0f / rate;
      if (m_particles.size() + m_lives.size() < capacity) m_emitCounter += dt;
      while (m_particles.size() + m_lives.size() < capacity && m_emitCounter > interval) {
        emitParticle(drawn);
        m_emitCounter -= interval;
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
  for (size_t i = 0; i < m_lives.size();) {
    float& life = m_lives[i];
    life -= dt;
    if (life > 0) {
      ++i;
    } else {
      life = m_lives.back();
      m_lives.pop_back();
    }
  }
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
