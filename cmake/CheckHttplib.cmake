# The local endpoint's front (src/lib/web/EmbeddedServer, RequestStream) answers each
# request through httplib::Server::process_request, a member that cpp-httplib offers only to
# subclasses and which, like the Stream interface the front implements, is no part of the
# library's public interface and may change from one release to the next. A release whose
# member takes other parameters fails to build the front; one that keeps them but reads or
# answers a request differently builds and behaves differently. So configuring stops, with
# one sentence, unless the installed release is one the front was built and tested with;
# then it compiles the front's two files against the installed header.
#
# Built and tested with: 0.11.4 (Debian 12). Add a release here only after the endpoint's
# tests (web.*) and bench/endpoint.cpp have passed with it.
set(QW_HTTPLIB_SUPPORTED_VERSIONS 0.11.4)

function(qw_check_httplib)
  list(JOIN QW_HTTPLIB_SUPPORTED_VERSIONS ", " supported)
  find_file(header httplib.h HINTS ${HTTPLIB_INCLUDE_DIRS} NO_CACHE)
  if(NOT header)
    message(FATAL_ERROR "cpp-httplib's header httplib.h was not found; the local endpoint needs cpp-httplib ${supported}.")
  endif()
  file(STRINGS "${header}" version_line REGEX "^#define CPPHTTPLIB_VERSION \"[^\"]*\"" LIMIT_COUNT 1)
  string(REGEX REPLACE "^#define CPPHTTPLIB_VERSION \"([^\"]*)\".*" "\\1" version "${version_line}")
  if(NOT version_line)
    set(version "of unknown version")
  endif()
  if(NOT version IN_LIST QW_HTTPLIB_SUPPORTED_VERSIONS)
    message(FATAL_ERROR
      "cpp-httplib ${version} was found (${header}), but the local endpoint is built and tested only with "
      "cpp-httplib ${supported}: it answers requests through a member of the library's server that may "
      "change from one release to the next.")
  endif()
  # Checked once per header: the build itself compiles the front again at every change.
  file(SHA256 "${header}" header_hash)
  if(QW_HTTPLIB_CHECKED STREQUAL "${header};${header_hash}")
    return()
  endif()
  # The front's own files, compiled as the build compiles them.
  set(sources ${CMAKE_SOURCE_DIR}/src/lib/web/EmbeddedServer.cpp ${CMAKE_SOURCE_DIR}/src/lib/web/RequestStream.cpp)
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  try_compile(compiles
    SOURCES ${sources}
    CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${CMAKE_SOURCE_DIR}/src"
    LINK_LIBRARIES PkgConfig::HTTPLIB
    CXX_STANDARD 20
    CXX_STANDARD_REQUIRED ON
    OUTPUT_VARIABLE output)
  if(NOT compiles)
    set(log ${CMAKE_BINARY_DIR}/CMakeFiles/CheckHttplib.log)
    file(WRITE ${log} "${output}")
    message(FATAL_ERROR
      "cpp-httplib ${version} was found (${header}), but the local endpoint's front, which is built and tested "
      "with cpp-httplib ${supported}, does not compile against it (the compiler's words are in ${log}).")
  endif()
  set(QW_HTTPLIB_CHECKED "${header};${header_hash}" CACHE INTERNAL "The cpp-httplib header the endpoint's front compiled against")
  message(STATUS "cpp-httplib ${version}: the local endpoint's front compiles against it")
endfunction()

qw_check_httplib()
