# The Windows cross build takes the header-only libraries from Debian's host packages (Boost.Math from
# libboost-math-dev, nlohmann-json from nlohmann-json3-dev, pcg-cpp from libpcg-cpp-dev, Eigen from
# libeigen3-dev): portable headers, seen through a folder that holds nothing else of the host's, under
# the target names their own CMake packages give (pcg-cpp has none: zevo::pcg, as in statistics/).
set(ZEVO_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${ZEVO_HOST_HEADERS})
# Eigen's headers sit one folder down (/usr/include/eigen3/Eigen), included as <Eigen/...>.
foreach(dir boost nlohmann pcg_random.hpp pcg_extras.hpp pcg_uint128.hpp eigen3/Eigen)
    get_filename_component(name ${dir} NAME)
    if(NOT EXISTS /usr/include/${dir})
        message(FATAL_ERROR "/usr/include/${dir} is missing: install the Debian package that holds it")
    endif()
    if(NOT EXISTS ${ZEVO_HOST_HEADERS}/${name})
        file(CREATE_LINK /usr/include/${dir} ${ZEVO_HOST_HEADERS}/${name} SYMBOLIC)
    endif()
endforeach()
add_library(zevo_host_headers INTERFACE)
target_include_directories(zevo_host_headers SYSTEM INTERFACE ${ZEVO_HOST_HEADERS})
add_library(Boost::headers ALIAS zevo_host_headers)
add_library(nlohmann_json::nlohmann_json ALIAS zevo_host_headers)
add_library(zevo::pcg ALIAS zevo_host_headers)
add_library(Eigen3::Eigen ALIAS zevo_host_headers)
