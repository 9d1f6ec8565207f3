# Compiles the Java harness and runs it in a real Java machine against lumora-jni.
# Inputs: JAVAC, JAVA, SOURCE_DIR, WORK_DIR, LIBRARY_DIRS (a ':'-separated list).
if(NOT JAVAC OR NOT JAVA)
  message("Java harness skipped: no JDK (javac and java are needed; scripts/setup installs default-jdk-headless)")
  return()
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/classes" "${WORK_DIR}/data")
file(GLOB_RECURSE JAVA_SOURCES "${SOURCE_DIR}/*.java")
execute_process(COMMAND "${JAVAC}" -Xlint:all -Werror -d "${WORK_DIR}/classes" ${JAVA_SOURCES} RESULT_VARIABLE compiled)
if(NOT compiled EQUAL 0)
  message(FATAL_ERROR "javac failed")
endif()
# A fresh data folder, so the harness starts from a fresh install.
set(ENV{XDG_DATA_HOME} "${WORK_DIR}/data")
set(ENV{SDL_AUDIODRIVER} "dummy")
execute_process(COMMAND "${JAVA}" -Xcheck:jni "-Djava.library.path=${LIBRARY_DIRS}" -cp "${WORK_DIR}/classes"
                        org.orvalen.game.Harness
                RESULT_VARIABLE ran TIMEOUT 60)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "the Java harness failed (${ran})")
endif()
