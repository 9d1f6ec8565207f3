// FrameStats: wall-clock frame times of a run and their summary. Frame 0 holds the launch, so the
// median, percentile and worst are taken over the frames after it and frame 0 is given on its own.
#include "FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Log.h"

namespace host {

void FrameStats::start() { m_frameStart = std::chrono::steady_clock::now(); }

void FrameStats::endFrame() {
  const auto now = std::chrono::steady_clock::now();
  m_frameMs.push_back(std::chrono::duration<double, std::milli>(now - m_frameStart).count());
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
  char text[256];
  std::snprintf(text, sizeof text,
                "{\"frames\":%zu,\"median_ms\":%.3f,\"p99_ms\":%.3f,\"worst_ms\":%.3f,\"worst_frame\":%zu,"
                "\"first_frame_ms\":%.3f}\n",
                count, median, p99, worst, worstFrame, first);
  return text;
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
