# tarvel_add_library(<folder> [LINKS <targets>] [RESOURCES <qrc files>])
# One static library per src/ folder, tarvel_<folder>, made of every source
# file in it and the resource files given.
function(tarvel_add_library folder)
    cmake_parse_arguments(ARG "" "" "LINKS;RESOURCES" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(tarvel_${folder} STATIC ${sources} ${ARG_RESOURCES})
    target_include_directories(tarvel_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(tarvel_${folder} PUBLIC ${ARG_LINKS})
endfunction()

# tarvel_add_test(<name> SOURCES <files> LINKS <targets> [DISPLAY | OWN_DISPLAY]
#                 [TIMEOUT <seconds>] [ENVIRONMENT <variables>])
# A GoogleTest program run by CTest with a fresh home, config, data and
# runtime folder, within TIMEOUT seconds (300 unless given), with the
# ENVIRONMENT variables set after the usual ones. Tests with DISPLAY use the
# X server scripts/test starts; tests with OWN_DISPLAY get an X server of
# their own (xvfb-run), for tests that move the pointer, which would disturb
# tests running beside them; all others use Qt's offscreen platform.
function(tarvel_add_test name)
    cmake_parse_arguments(ARG "DISPLAY;OWN_DISPLAY" "TIMEOUT" "SOURCES;LINKS;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE tarvel_testsupport ${ARG_LINKS})
    if(ARG_OWN_DISPLAY)
        find_program(TARVEL_XVFB_RUN xvfb-run REQUIRED)
        add_test(NAME ${name} COMMAND ${TARVEL_XVFB_RUN} -a -s "-screen 0 1600x1000x24 -nolisten tcp" $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    set(environment "TARVEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    if(NOT ARG_DISPLAY AND NOT ARG_OWN_DISPLAY)
        list(APPEND environment "QT_QPA_PLATFORM=offscreen")
    endif()
    # The caller's values come last, so they win (e.g. an offscreen screen configuration).
    list(APPEND environment ${ARG_ENVIRONMENT})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${ARG_TIMEOUT})
endfunction()
