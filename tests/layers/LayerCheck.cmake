# Checks the layering of the sources below SOURCE_DIR: a file includes headers of its own layer and of
# the layers below it only, only ui and the chart painter (render) include Qt headers, and the steps of
# an analysis run are called inside analysis/ and by the window only. Run with
#   cmake -DSOURCE_DIR=<root> -P LayerCheck.cmake
# It fails with one line per offending include.
if(NOT DEFINED SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# The layers from the bottom up; a layer may include the layers of a lower rank, never one of its own
# rank but another name (measures and files are independent, as are cli and ui).
set(rank_core 0)
set(rank_measures 1)
set(rank_files 1)
set(rank_statistics 2)
set(rank_analysis 3)
set(rank_charts 4)
set(rank_web 5)
set(rank_cli 6)
set(rank_render 5)
set(rank_ui 7)
set(layers core measures files statistics analysis charts web cli render ui)

set(problems "")
foreach(layer IN LISTS layers)
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp" "${SOURCE_DIR}/${layer}/*.in")
    foreach(source IN LISTS sources)
        file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" header "${line}")
            if(header MATCHES "^([A-Za-z]+)/")
                set(target "${CMAKE_MATCH_1}")
                if(DEFINED rank_${target} AND NOT target STREQUAL layer)
                    if(NOT rank_${target} LESS rank_${layer})
                        list(APPEND problems "${shown}: ${layer} includes ${header} of layer ${target}")
                    endif()
                endif()
            endif()
            if(NOT layer MATCHES "^(ui|render)$" AND header MATCHES "^(Q[A-Za-z]*|Qt[A-Za-z]*/.*|qt[a-z]*\\.h)$")
                list(APPEND problems "${shown}: ${layer} includes the Qt header ${header}")
            endif()
        endforeach()
    endforeach()
endforeach()

# Every other caller above the analysis layer goes through the one entry point (AnalyseGroupAt); only the
# window, which fills its rows as the user watches and analyses its own state again and again, runs the
# steps itself. The layers below analysis define them and cannot reach the run.
set(run_steps ComputeAnalysis RunAnalysis ClearMatrices DecodeAnswers ComputeScores ComputeDistributionAndTotals
    ComputeConcordance ComputeMeansAndDeviations ComputeCircularTriadCounts ComputeScoreTable
    ComputeGuilfordRanking ComputeShareMatrix ComputeProbabilisticImportance ComputeImportanceCoefficients
    ComputeCompetence ComputeStatistics)
list(JOIN run_steps "|" run_steps_pattern)
set(step_call "(^|[^A-Za-z0-9_])(${run_steps_pattern})[ \t]*\\(")
foreach(layer IN ITEMS charts cli render ui web)
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
    foreach(source IN LISTS sources)
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
        if(shown MATCHES "^ui/UnitZEVOPairCryAn\\.(h|cpp)$")
            continue()
        endif()
        file(STRINGS "${source}" calls REGEX "${step_call}")
        foreach(line IN LISTS calls)
            string(REGEX REPLACE "//.*$" "" code "${line}")
            if(code MATCHES "${step_call}")
                list(APPEND problems "${shown}: ${layer} calls the run's step ${CMAKE_MATCH_2}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(problems)
    foreach(problem IN LISTS problems)
        message(STATUS "${problem}")
    endforeach()
    list(LENGTH problems count)
    message(FATAL_ERROR "${count} includes or calls break the layering")
endif()
message(STATUS "Layers are in order")
