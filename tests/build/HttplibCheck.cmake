# Configuring the project against a cpp-httplib other than the ones the endpoint's front is
# built and tested with stops with one sentence naming both. Each case is the installed
# header, changed as another release could differ, offered through a pkg-config file of its
# own; the project is then configured in a folder of its own and must refuse.
#
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DHEADER=... -DGENERATOR=... -P HttplibCheck.cmake
foreach(var SOURCE_DIR WORK_DIR HEADER GENERATOR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "HttplibCheck.cmake needs -D${var}=...")
  endif()
endforeach()

file(READ "${HEADER}" original)
execute_process(COMMAND pkg-config --cflags-only-other cpp-httplib OUTPUT_VARIABLE defines OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND pkg-config --libs cpp-httplib OUTPUT_VARIABLE libs OUTPUT_STRIP_TRAILING_WHITESPACE)

# configure_with(name version header-text expected-text...): the project configured against
# the header must fail and say each expected text.
function(configure_with name version text)
  set(dir ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${dir})
  file(WRITE ${dir}/include/httplib.h "${text}")
  file(WRITE ${dir}/pkgconfig/cpp-httplib.pc
    "Name: cpp-httplib\nDescription: test\nVersion: ${version}\nCflags: -I${dir}/include ${defines}\nLibs: ${libs}\n")
  set(ENV{PKG_CONFIG_PATH} ${dir}/pkgconfig)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${dir}/build -G ${GENERATOR} -DQW_BUILD_TESTS=OFF -DQW_BUILD_BENCH=OFF
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${out} ${err}")
  if(result EQUAL 0)
    message(SEND_ERROR "${name}: configuring against cpp-httplib ${version} succeeded; it should have stopped")
  endif()
  foreach(expected IN LISTS ARGN)
    string(FIND "${said}" "${expected}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "${name}: configuring did not say \"${expected}\"; it said:\n${said}")
    endif()
  endforeach()
  file(REMOVE_RECURSE ${dir})
endfunction()

# A later release by its version macro.
string(REGEX REPLACE "#define CPPHTTPLIB_VERSION \"[^\"]*\"" "#define CPPHTTPLIB_VERSION \"0.99.1\"" later "${original}")
configure_with(later-release 0.99.1 "${later}"
  "cpp-httplib 0.99.1 was found (${WORK_DIR}/later-release/include/httplib.h), but the local endpoint is built and tested only with cpp-httplib 0.11.4")

# A header that calls itself 0.11.4 but whose process_request takes other parameters.
string(REPLACE "bool process_request(Stream &strm, bool close_connection,"
               "bool process_request(Stream &strm, const std::string &remote_addr, bool close_connection,"
               changed "${original}")
if(changed STREQUAL original)
  message(FATAL_ERROR "the installed httplib.h does not declare process_request as the front calls it")
endif()
configure_with(changed-member 0.11.4 "${changed}"
  "cpp-httplib 0.11.4 was found (${WORK_DIR}/changed-member/include/httplib.h), but the local endpoint's front, which is built and tested with cpp-httplib 0.11.4, does not compile against it")
