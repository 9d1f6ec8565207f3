// SharedLibrary: a system library opened when the program first needs it instead of at launch.
//
// Libraries a start does not use (the HTTP client's, the sound mixer's) cost start-up time in the
// dynamic loader for every run; opening them on first use moves that cost to the first request.
// A library that cannot be opened, or lacks a function, leaves a reason that names both.
//
//   SharedLibrary curl("libcurl.so.4");
//   auto init = curl.function<decltype(&curl_easy_init)>("curl_easy_init");
//   if (!init) LOG_ERROR("%s", curl.error().c_str());
#pragma once

#include <string>

namespace engine {

class SharedLibrary {
 public:
  // Opens the library by its file name (searched as the dynamic loader searches); see isOpen.
  explicit SharedLibrary(std::string name);
  // Closes the library: functions taken from it must not be called after this.
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool isOpen() const { return m_handle != nullptr; }
  const std::string& name() const { return m_name; }
  // Why the library or the last function asked for is missing ("" while nothing failed).
  const std::string& error() const { return m_error; }

  // The function of that name as the pointer type F, or null (see error) when it is missing.
  template <typename F>
  F function(const char* symbol) {
    return reinterpret_cast<F>(address(symbol));
  }

 private:
  void* address(const char* symbol);

  std::string m_name;
  void* m_handle = nullptr;
  std::string m_error;
};

}  // namespace engine
