// FrameStats: wall-clock frame times of a run and their summary. Frame 0 holds the launch, so the
// median, percentile and worst are taken over the frames after it and frame 0 is given on its own.
#include "FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Log.h"

namespace host {
namespace {

// One frame of a 60 Hz display: a steady frame slower than this is a visible hitch.
constexpr double kDisplayFrameMs = 1000.0 / 60;
// How many of the slowest steady frames the summary names.
constexpr size_t kSlowestNamed = 5;

}  // namespace

void FrameStats::start() { m_frameStart = std::chrono::steady_clock::now(); }

void FrameStats::endFrame(bool changesScreen) {
  const auto now = std::chrono::steady_clock::now();
  m_frameMs.push_back(std::chrono::duration<double, std::milli>(now - m_frameStart).count());
  m_changesScreen.push_back(changesScreen);
  m_frameStart = now;
}

std::string FrameStats::json() const {
  const size_t count = m_frameMs.size();
  double median = 0, p99 = 0, worst = 0, first = count > 0 ? m_frameMs[0] : 0;
  size_t worstFrame = 0;
  if (count > 1) {
    std::vector<double> sorted(m_frameMs.begin() + 1, m_frameMs.end());
    std::sort(sorted.begin(), sorted.end());
    median = sorted[sorted.size() / 2];
    // Nearest rank: the smallest time that at least 99% of the frames stay within.
    const size_t rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(sorted.size())));
    p99 = sorted[std::max<size_t>(rank, 1) - 1];
    const auto most = std::max_element(m_frameMs.begin() + 1, m_frameMs.end());
    worst = *most;
    worstFrame = static_cast<size_t>(most - m_frameMs.begin());
  }
  // The steady frames: neither the launch nor a frame that builds or first draws a screen.
  std::vector<size_t> steady;
  size_t screenFrames = 0, slow = 0;
  for (size_t i = 1; i < count; ++i) {
    if (m_changesScreen[i]) {
      ++screenFrames;
      continue;
    }
    steady.push_back(i);
    if (m_frameMs[i] > kDisplayFrameMs) ++slow;
  }
  std::sort(steady.begin(), steady.end(), [this](size_t a, size_t b) {
    return m_frameMs[a] != m_frameMs[b] ? m_frameMs[a] > m_frameMs[b] : a < b;
  });
  std::string slowest;
  for (size_t i = 0; i < std::min(kSlowestNamed, steady.size()); ++i) {
    char item[64];
    std::snprintf(item, sizeof item, "%s[%zu,%.3f]", i ? "," : "", steady[i], m_frameMs[steady[i]]);
    slowest += item;
  }
  const double steadyWorst = steady.empty() ? 0 : m_frameMs[steady.front()];
  const size_t steadyWorstFrame = steady.empty() ? 0 : steady.front();
  char text[512];
  std::snprintf(text, sizeof text,
                "{\"frames\":%zu,\"median_ms\":%.3f,\"p99_ms\":%.3f,\"worst_ms\":%.3f,\"worst_frame\":%zu,"
                "\"first_frame_ms\":%.3f,\"screen_frames\":%zu,\"steady_worst_ms\":%.3f,\"steady_worst_frame\":%zu,"
                "\"steady_over_16_7ms\":%zu,\"steady_slowest\":[",
                count, median, p99, worst, worstFrame, first, screenFrames, steadyWorst, steadyWorstFrame, slow);
  return text + slowest + "]}\n";
}

bool FrameStats::write(const std::string& path) const {
  FILE* file = std::fopen(path.c_str(), "wb");
  const std::string text = json();
  const bool ok = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (file && std::fclose(file) != 0) return false;
  if (!ok) LOG_ERROR("lumora: cannot write the frame stats to %s", path.c_str());
  return ok;
}

}  // namespace host
