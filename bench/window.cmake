# The desktop window's speed: opening the 15 x 15 sample group with its report, and the window's start.
add_executable(window_bench ${CMAKE_CURRENT_LIST_DIR}/WindowBench.cpp)
target_link_libraries(window_bench PRIVATE zevo_ui benchmark::benchmark)
target_include_directories(window_bench PRIVATE ${PROJECT_SOURCE_DIR})
