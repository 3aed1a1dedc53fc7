# The fuzz targets' bodies, free of libFuzzer: linked by the fuzzers (clang)
# and by the corpus replay of every test run (any compiler).
if(NOT TARGET quendle_invariants)
    add_subdirectory(${PROJECT_SOURCE_DIR}/tests/support ${PROJECT_BINARY_DIR}/tests/support)
endif()
if(NOT TARGET quendle_fuzz_targets)
    add_library(quendle_fuzz_targets STATIC
        ${CMAKE_CURRENT_LIST_DIR}/FileTableTarget.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FreeSpaceTarget.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FuzzInput.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HexTarget.cpp
        ${CMAKE_CURRENT_LIST_DIR}/JournalTarget.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MessageTarget.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PatchTarget.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SessionScript.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SessionTarget.cpp
    )
    target_include_directories(quendle_fuzz_targets PUBLIC ${CMAKE_CURRENT_LIST_DIR})
    target_link_libraries(quendle_fuzz_targets PUBLIC quendle_invariants)
endif()
