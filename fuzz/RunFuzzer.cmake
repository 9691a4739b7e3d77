# Runs one fuzz target for SECONDS from INPUTS (folders and files) with the tokens of DICT,
# writing what it finds to SCRATCH. Kept inputs are replayed first, so a known crash that
# comes back fails at once.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
set(folders)
foreach(input ${INPUTS})
  if(IS_DIRECTORY ${input})
    list(APPEND folders ${input})
  elseif(EXISTS ${input})
    get_filename_component(name ${input} NAME)
    file(COPY ${input} DESTINATION ${SCRATCH})
  endif()
endforeach()
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=20 -rss_limit_mb=3072 -dict=${DICT}
    -print_final_stats=1 -artifact_prefix=${SCRATCH}/ ${SCRATCH} ${folders}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a fault (exit ${result}); the input is in ${SCRATCH}")
endif()
