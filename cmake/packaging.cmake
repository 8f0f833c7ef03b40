# Installation beyond the programs and their manual pages (vl_program adds
# those), and the packages:
#   cmake --build build --target packages
# writes into build/packages/ the source archive, the Linux binary archive
# and, through a cross build in build/package-windows, the Windows one. A
# Windows build tree that exists already can be named instead with
# -DVL_WINDOWS_BUILD=<dir> (CI packages the one it has just tested).
# The web site (web/) is a fourth archive, from the web build tree named by
# -DVL_WEB_BUILD=<dir>, or else made with emcmake in build/package-web when
# Emscripten is installed.

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME velmorantis-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Report and text tools for VELMORANTIS cartridge images")
set(CPACK_PACKAGE_VENDOR "VELMORANTIS tools")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(vl_package_system windows-${CMAKE_SYSTEM_PROCESSOR})
else()
  set(CPACK_GENERATOR TGZ)
  string(TOLOWER ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR} vl_package_system)
endif()
string(TOLOWER ${vl_package_system} vl_package_system)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${vl_package_system})
set(CPACK_STRIP_FILES ON)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-source)
# Everything but version control and build trees (build, build-asan, ...).
set(CPACK_SOURCE_IGNORE_FILES
  "/\\\\.git$" "/\\\\.git/" "/build[^/]*/" "/demo/" "~$" "\\\\.swp$")
include(CPack)

# The programs of the suite, known once every directory has been read.
function(vl_finish_programs)
  get_property(programs GLOBAL PROPERTY VL_PROGRAMS)
  file(WRITE ${CMAKE_BINARY_DIR}/vl_programs.txt "${programs}")
  if(TARGET packages)
    add_dependencies(packages ${programs})
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL vl_finish_programs)

if(NOT CMAKE_CROSSCOMPILING AND NOT WIN32)
  set(vl_packages ${CMAKE_BINARY_DIR}/packages)
  set(VL_WINDOWS_BUILD ${CMAKE_BINARY_DIR}/package-windows CACHE PATH
    "Build tree of the Windows programs that the packages take")
  set(vl_windows ${VL_WINDOWS_BUILD})

  # The site as velmorantis-tools-VERSION-web.zip: the folder of the same
  # name holding index.html and the rest, to open or to put on a web host.
  set(vl_web_package)
  set(vl_web ${VL_WEB_BUILD})
  find_program(VL_EMCMAKE emcmake)
  if(NOT vl_web AND VL_EMCMAKE)
    set(vl_web ${CMAKE_BINARY_DIR}/package-web)
    list(APPEND vl_web_package
      COMMAND ${VL_EMCMAKE} ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${vl_web})
  endif()
  if(vl_web)
    set(vl_site_name ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-web)
    set(vl_stage ${vl_packages}/_web)
    list(APPEND vl_web_package
      COMMAND ${CMAKE_COMMAND} --build ${vl_web} --parallel 4
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${vl_stage}
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${vl_web}/site ${vl_stage}/${vl_site_name}
      COMMAND ${CMAKE_COMMAND} -E chdir ${vl_stage}
        ${CMAKE_COMMAND} -E tar cf ${vl_packages}/${vl_site_name}.zip --format=zip ${vl_site_name}
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${vl_stage})
  else()
    message(STATUS "Neither VL_WEB_BUILD nor emcmake: the packages leave out the web site")
  endif()
  add_custom_target(packages
    COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackSourceConfig.cmake -B ${vl_packages}
    COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake -B ${vl_packages}
    COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${vl_windows}
      -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
    COMMAND ${CMAKE_COMMAND} --build ${vl_windows} --parallel 4
    COMMAND ${CMAKE_CPACK_COMMAND} --config ${vl_windows}/CPackConfig.cmake -B ${vl_packages}
    ${vl_web_package}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${vl_packages}/_CPack_Packages
    COMMAND ${CMAKE_COMMAND} -E echo "Packages: ${vl_packages}/"
    USES_TERMINAL
    VERBATIM)
endif()
