# The game's libraries for the browser build: static archives that scripts/web built with
# emscripten from Debian's source packages, one install prefix each, listed in LUMORA_WEB_DEPS.
# They are linked by full path: emcc treats -lSDL2_mixer and the like as a request for its own
# ports, which download at build time.
set(LUMORA_WEB_DEPS "" CACHE STRING "Install prefixes of the libraries built for the web (scripts/web sets it)")
if(NOT LUMORA_WEB_DEPS)
  message(FATAL_ERROR "LUMORA_WEB_DEPS is empty: build the browser version with scripts/web")
endif()

# Finds one archive in the prefixes; a missing one stops the configuration.
function(lumora_web_archive var name)
  foreach(prefix IN LISTS LUMORA_WEB_DEPS)
    if(EXISTS "${prefix}/lib/${name}")
      set(${var} "${prefix}/lib/${name}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${name} is not in LUMORA_WEB_DEPS (${LUMORA_WEB_DEPS})")
endfunction()

set(LUMORA_WEB_INCLUDES "")
foreach(prefix IN LISTS LUMORA_WEB_DEPS)
  list(APPEND LUMORA_WEB_INCLUDES "${prefix}/include")
  if(EXISTS "${prefix}/include/SDL2")
    list(APPEND LUMORA_WEB_INCLUDES "${prefix}/include/SDL2")
  endif()
endforeach()

# In link order: each archive before the ones it needs.
set(LUMORA_WEB_SDL_ARCHIVES libSDL2_image.a libSDL2_mixer.a libSDL2_ttf.a libfreetype.a libSDL2.a)
set(LUMORA_WEB_OTHER_ARCHIVES libtinyxml2.a libjansson.a libsqlite3.a libz.a)

# The same target names the desktop build gets from pkg-config, so the engine's rules hold for both.
foreach(group SDL2 DEPS)
  add_library(PkgConfig::${group} INTERFACE IMPORTED)
  target_include_directories(PkgConfig::${group} INTERFACE ${LUMORA_WEB_INCLUDES})
endforeach()
foreach(archive IN LISTS LUMORA_WEB_SDL_ARCHIVES)
  lumora_web_archive(path ${archive})
  target_link_libraries(PkgConfig::SDL2 INTERFACE "${path}")
endforeach()
foreach(archive IN LISTS LUMORA_WEB_OTHER_ARCHIVES)
  lumora_web_archive(path ${archive})
  target_link_libraries(PkgConfig::DEPS INTERFACE "${path}")
endforeach()
