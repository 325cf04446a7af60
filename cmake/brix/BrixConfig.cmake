# find_package(Brix): one function per brix job for a firmware build. Each declares every file the job
# reads (with the files its directory walk takes: *.ptr, *.gv, *L1V, the MMI identifier headers) and
# every file it writes, so that the build reruns brix exactly when one of those inputs changed. A folder
# that gains or loses a walked file makes the build configure again (the walk is a CONFIGURE_DEPENDS glob).
#
#   brix_c(<target> OUTPUT db ENUM txt HEADER preprocessed.i TARGET_CONFIG cfg PC_CONFIG cfg
#          [VERSIONS target_version pc_version])
#   brix_l1(<target> OUTPUT db INFO db CONFIG_SYMBOL sym FILTER_C c ALL_HEADER h MODULES file...)
#   brix_l1v(<target> OUTPUT db INFO db DIRECTORY dir)
#   brix_ps(<target> OUTPUT db INFO db DIRECTORY dir HEADER h)
#   brix_gv(<target> OUTPUT db INFO db DIRECTORY dir GV_C c)
#   brix_un(<target> OUTPUT db INFO db TAGS file)
#   brix_cm(<target> OUTPUT db INFO db HEADER preprocessed.i ENUM txt
#           [VERSIONS hw sw | PREFIX prefix MMI_SOURCE dir-or-file])      and brix_ap, the same
#   brix_src(<target> HEADER h MMI_DIRS dir...)
#   brix_ss(<target> OUTPUT db INFO db MNT_INFO db ROUTING file ROUTING_C c)
#   brix_rle(<target> OUTPUT h TRACE file)
#   brix_sign(<target> INFO db STAMP file)             runs the signing tool; STAMP marks that it ran
#   brix_dump(<target> INFO db OUTPUT json)
# <target> is a custom target (built by default) that stands for the job's outputs. Relative paths are
# taken in the current binary folder for outputs and in the current source folder for inputs.
# BRIX_EXECUTABLE names the brix program (found beside this module's package by default).
include_guard(GLOBAL)

if(CMAKE_SCRIPT_MODE_FILE)
  # cmake -DBRIX=... -DOUTPUT=... -DINFO=... -P BrixConfig.cmake: the -dump job into a file.
  execute_process(COMMAND ${BRIX} -dump ${INFO} OUTPUT_FILE ${OUTPUT}.tmp RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(REMOVE ${OUTPUT}.tmp)
    message(FATAL_ERROR "brix -dump ${INFO} failed (${status})")
  endif()
  file(RENAME ${OUTPUT}.tmp ${OUTPUT})
  return()
endif()

get_filename_component(_brix_prefix ${CMAKE_CURRENT_LIST_DIR}/../../.. ABSOLUTE)
find_program(BRIX_EXECUTABLE brix HINTS ${_brix_prefix}/bin)
if(NOT BRIX_EXECUTABLE)
  set(Brix_FOUND FALSE)
  set(Brix_NOT_FOUND_MESSAGE "the brix program was not found (set BRIX_EXECUTABLE)")
  return()
endif()
set(Brix_FOUND TRUE)
set(_brix_module ${CMAKE_CURRENT_LIST_FILE})

# Absolute paths: outputs in the binary folder, inputs in the source folder.
function(_brix_output_path var path)
  get_filename_component(p ${path} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  set(${var} ${p} PARENT_SCOPE)
endfunction()
function(_brix_input_path var path)
  if(NOT IS_ABSOLUTE ${path})
    get_property(outputs GLOBAL PROPERTY BRIX_OUTPUTS)
    get_filename_component(in_binary ${path} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
    if(in_binary IN_LIST outputs)
      set(${var} ${in_binary} PARENT_SCOPE)
      return()
    endif()
  endif()
  get_filename_component(p ${path} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(${var} ${p} PARENT_SCOPE)
endfunction()

# The check file "_NAME.check" that brix keeps beside an information file.
function(_brix_check_file var db)
  get_filename_component(dir ${db} DIRECTORY)
  get_filename_component(name ${db} NAME)
  set(${var} ${dir}/_${name}.check PARENT_SCOPE)
endfunction()

# An information file read by a job, with its check file when that exists or another job writes it.
function(_brix_info_inputs var db)
  _brix_check_file(check ${db})
  get_property(outputs GLOBAL PROPERTY BRIX_OUTPUTS)
  set(files ${db})
  if(EXISTS ${check} OR check IN_LIST outputs)
    list(APPEND files ${check})
  endif()
  set(${var} ${files} PARENT_SCOPE)
endfunction()

# The information file a job writes (OUTPUT) and the one it extends (INFO, with its check file):
# sets db, info and info_files in the calling function.
macro(_brix_output_and_info)
  _brix_output_path(db ${A_OUTPUT})
  _brix_input_path(info ${A_INFO})
  _brix_info_inputs(info_files ${info})
endmacro()

# The files of a directory walk: names ending in SUFFIX in any case, RECURSE for the whole tree.
function(_brix_walk var dir suffix recurse)
  if(recurse)
    file(GLOB_RECURSE all CONFIGURE_DEPENDS LIST_DIRECTORIES false ${dir}/*)
  else()
    file(GLOB all CONFIGURE_DEPENDS LIST_DIRECTORIES false ${dir}/*)
  endif()
  string(TOLOWER "${suffix}" suffix)
  set(files)
  foreach(f ${all})
    get_filename_component(name ${f} NAME)
    string(TOLOWER "${name}" name)
    foreach(s ${suffix})
      string(LENGTH "${s}" n)
      string(LENGTH "${name}" m)
      if(m GREATER_EQUAL n)
        math(EXPR at "${m} - ${n}")
        string(SUBSTRING "${name}" ${at} -1 tail)
        if(tail STREQUAL s)
          list(APPEND files ${f})
          break()
        endif()
      endif()
    endforeach()
  endforeach()
  set(${var} ${files} PARENT_SCOPE)
endfunction()

# The MMI identifier headers that -src and the nine-argument -cm/-ap read from a tree or one file.
function(_brix_mmi_inputs var source)
  if(IS_DIRECTORY ${source})
    _brix_walk(files ${source} "defs.h;def.h;enum.h" ON)
  else()
    set(files ${source})
  endif()
  set(${var} ${files} PARENT_SCOPE)
endfunction()

# One custom command running brix, and the target that stands for its outputs.
function(_brix_job target)
  cmake_parse_arguments(J "" "COMMENT" "ARGS;OUTPUTS;BYPRODUCTS;DEPENDS" ${ARGN})
  foreach(f ${J_OUTPUTS} ${J_BYPRODUCTS})
    get_filename_component(dir ${f} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY BRIX_OUTPUTS ${J_OUTPUTS} ${J_BYPRODUCTS})
  add_custom_command(OUTPUT ${J_OUTPUTS} BYPRODUCTS ${J_BYPRODUCTS}
    COMMAND ${BRIX_EXECUTABLE} ${J_ARGS}
    DEPENDS ${J_DEPENDS} ${BRIX_EXECUTABLE}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    COMMENT "${J_COMMENT}" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${J_OUTPUTS})
endfunction()

function(brix_c target)
  cmake_parse_arguments(A "" "OUTPUT;ENUM;HEADER;TARGET_CONFIG;PC_CONFIG" "VERSIONS" ${ARGN})
  _brix_output_path(db ${A_OUTPUT})
  _brix_output_path(enum ${A_ENUM})
  _brix_check_file(check ${db})
  foreach(in HEADER TARGET_CONFIG PC_CONFIG)
    _brix_input_path(${in} ${A_${in}})
  endforeach()
  _brix_job(${target} COMMENT "brix -c ${A_OUTPUT}"
    ARGS -c ${HEADER} ${TARGET_CONFIG} ${PC_CONFIG} ${db} ${enum} ${A_VERSIONS}
    OUTPUTS ${db} ${check} ${enum}
    DEPENDS ${HEADER} ${TARGET_CONFIG} ${PC_CONFIG})
endfunction()

function(brix_l1 target)
  cmake_parse_arguments(A "" "OUTPUT;INFO;CONFIG_SYMBOL;FILTER_C;ALL_HEADER" "MODULES" ${ARGN})
  _brix_output_and_info()
  _brix_output_path(filter ${A_FILTER_C})
  _brix_output_path(all ${A_ALL_HEADER})
  get_filename_component(header_dir ${all} DIRECTORY)
  # Each module's C source beside its definition file, its header beside the all-modules header.
  set(modules)
  set(generated)
  foreach(m ${A_MODULES})
    _brix_input_path(module ${m})
    list(APPEND modules ${module})
    get_filename_component(dir ${module} DIRECTORY)
    get_filename_component(stem ${module} NAME_WLE)
    list(APPEND generated ${dir}/${stem}.c ${header_dir}/${stem}.h)
  endforeach()
  _brix_job(${target} COMMENT "brix -l1 ${A_OUTPUT}"
    ARGS -l1 ${db} ${info} ${A_CONFIG_SYMBOL} ${filter} ${all} ${modules}
    OUTPUTS ${db} ${filter} ${all} ${generated}
    DEPENDS ${info_files} ${modules})
endfunction()

function(brix_l1v target)
  cmake_parse_arguments(A "" "OUTPUT;INFO;DIRECTORY" "" ${ARGN})
  _brix_output_and_info()
  _brix_input_path(dir ${A_DIRECTORY})
  _brix_walk(walked ${dir} "l1v" ON)
  _brix_job(${target} COMMENT "brix -l1v ${A_OUTPUT}"
    ARGS -l1v ${db} ${info} ${dir}
    OUTPUTS ${db}
    DEPENDS ${info_files} ${walked})
endfunction()

# -ps seals its output only when the input's check file verified, so the output's check file is a byproduct.
function(brix_ps target)
  cmake_parse_arguments(A "" "OUTPUT;INFO;DIRECTORY;HEADER" "" ${ARGN})
  _brix_output_and_info()
  _brix_output_path(header ${A_HEADER})
  _brix_check_file(check ${db})
  _brix_input_path(dir ${A_DIRECTORY})
  _brix_walk(walked ${dir} ".ptr" OFF)
  _brix_job(${target} COMMENT "brix -ps ${A_OUTPUT}"
    ARGS -ps ${db} ${info} ${dir} ${header}
    OUTPUTS ${db} ${header} BYPRODUCTS ${check}
    DEPENDS ${info_files} ${walked})
endfunction()

function(brix_gv target)
  cmake_parse_arguments(A "" "OUTPUT;INFO;DIRECTORY;GV_C" "" ${ARGN})
  _brix_output_and_info()
  _brix_output_path(gv_c ${A_GV_C})
  _brix_input_path(dir ${A_DIRECTORY})
  _brix_walk(walked ${dir} ".gv" OFF)
  _brix_job(${target} COMMENT "brix -gv ${A_OUTPUT}"
    ARGS -gv ${db} ${info} ${dir} ${gv_c}
    OUTPUTS ${db} ${gv_c}
    DEPENDS ${info_files} ${walked})
endfunction()

function(brix_un target)
  cmake_parse_arguments(A "" "OUTPUT;INFO;TAGS" "" ${ARGN})
  _brix_output_and_info()
  _brix_input_path(tags ${A_TAGS})
  _brix_job(${target} COMMENT "brix -un ${A_OUTPUT}"
    ARGS -un ${db} ${info} ${tags}
    OUTPUTS ${db}
    DEPENDS ${info_files} ${tags})
endfunction()

function(_brix_custom option target)
  cmake_parse_arguments(A "" "OUTPUT;INFO;HEADER;ENUM;PREFIX;MMI_SOURCE" "VERSIONS" ${ARGN})
  _brix_output_and_info()
  _brix_output_path(enum ${A_ENUM})
  _brix_check_file(check ${db})
  _brix_input_path(header ${A_HEADER})
  set(args ${option} ${db} ${info} ${header} ${enum})
  set(outputs ${db} ${check} ${enum})
  set(walked)
  if(DEFINED A_MMI_SOURCE)
    _brix_input_path(source ${A_MMI_SOURCE})
    _brix_mmi_inputs(walked ${source})
    get_filename_component(dir ${db} DIRECTORY)
    list(APPEND args - ${A_PREFIX} ${source})
    list(APPEND outputs ${dir}/${A_PREFIX}SCR.dbg)
  else()
    list(APPEND args ${A_VERSIONS})
  endif()
  _brix_job(${target} COMMENT "brix ${option} ${A_OUTPUT}"
    ARGS ${args} OUTPUTS ${outputs}
    DEPENDS ${info_files} ${header} ${walked})
endfunction()
function(brix_cm target)
  _brix_custom(-cm ${target} ${ARGN})
endfunction()
function(brix_ap target)
  _brix_custom(-ap ${target} ${ARGN})
endfunction()

function(brix_src target)
  cmake_parse_arguments(A "" "HEADER" "MMI_DIRS" ${ARGN})
  _brix_output_path(header ${A_HEADER})
  set(dirs)
  set(walked)
  foreach(d ${A_MMI_DIRS})
    _brix_input_path(dir ${d})
    _brix_mmi_inputs(files ${dir})
    list(APPEND dirs ${dir})
    list(APPEND walked ${files})
  endforeach()
  _brix_job(${target} COMMENT "brix -src ${A_HEADER}"
    ARGS -src ${header} ${dirs}
    OUTPUTS ${header}
    DEPENDS ${walked})
endfunction()

function(brix_ss target)
  cmake_parse_arguments(A "" "OUTPUT;INFO;MNT_INFO;ROUTING;ROUTING_C" "" ${ARGN})
  _brix_output_and_info()
  _brix_output_path(routing_c ${A_ROUTING_C})
  _brix_input_path(mnt ${A_MNT_INFO})
  _brix_input_path(routing ${A_ROUTING})
  _brix_info_inputs(mnt_files ${mnt})
  _brix_job(${target} COMMENT "brix -ss ${A_OUTPUT}"
    ARGS -ss ${db} ${info} ${mnt} ${routing} ${routing_c}
    OUTPUTS ${db} ${routing_c}
    DEPENDS ${info_files} ${mnt_files} ${routing})
endfunction()

function(brix_rle target)
  cmake_parse_arguments(A "" "OUTPUT;TRACE" "" ${ARGN})
  _brix_output_path(out ${A_OUTPUT})
  _brix_input_path(trace ${A_TRACE})
  _brix_job(${target} COMMENT "brix -rle ${A_OUTPUT}"
    ARGS -rle ${out} ${trace}
    OUTPUTS ${out}
    DEPENDS ${trace})
endfunction()

function(brix_sign target)
  cmake_parse_arguments(A "" "INFO;STAMP" "" ${ARGN})
  _brix_input_path(info ${A_INFO})
  _brix_output_path(stamp ${A_STAMP})
  _brix_info_inputs(info_files ${info})
  get_filename_component(dir ${stamp} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${BRIX_EXECUTABLE} -sign ${info}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${info_files} ${BRIX_EXECUTABLE}
    COMMENT "brix -sign ${A_INFO}" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
endfunction()

function(brix_dump target)
  cmake_parse_arguments(A "" "INFO;OUTPUT" "" ${ARGN})
  _brix_input_path(info ${A_INFO})
  _brix_output_path(out ${A_OUTPUT})
  _brix_info_inputs(info_files ${info})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DBRIX=${BRIX_EXECUTABLE} -DINFO=${info} -DOUTPUT=${out} -P ${_brix_module}
    DEPENDS ${info_files} ${BRIX_EXECUTABLE}
    COMMENT "brix -dump ${A_INFO}" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${out})
endfunction()
