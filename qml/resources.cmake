# The views' resource tree: every file of the qml/ folder, whatever subfolder it sits in, at
# the root "/" under its file name ("qrc:/main.qml", "qrc:/ZQButton.qml"), and every picture
# of qml/pictures/ both under its file name ("status-ok.svg", what the views load: the suffix
# spares Qt sniffing the format through every image plugin) and its bare name ("status-ok").
# Folders only sort the sources, so two files of one name would hide each other: collecting
# stops on a duplicate alias and names both files.
#
# Included by qml/ (the resources) and tests/ (the flat tree the QML tests load). Run as a
# script it writes the resource file of any folder, which is how the duplicate check is tested:
#   cmake -DZOLM_QML_DIR=DIR -DZOLM_QRC=FILE -P resources.cmake

# Sets OUT_VAR to the sorted list of "alias|path" entries of the views under ROOT.
function(zolm_qml_resource_entries root out_var)
  set(depends "")
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set(depends CONFIGURE_DEPENDS)
  endif()
  file(GLOB_RECURSE views ${depends} LIST_DIRECTORIES false ${root}/*.qml ${root}/*.js)
  file(GLOB_RECURSE pictures ${depends} LIST_DIRECTORIES false ${root}/pictures/*.svg)

  set(entries "")
  set(aliases "")
  set(duplicates "")
  macro(zolm_add_alias alias path)
    list(FIND aliases "${alias}" seen)
    if(seen EQUAL -1)
      list(APPEND aliases "${alias}")
      set(alias_path_${alias} "${path}")
      list(APPEND entries "${alias}|${path}")
    else()
      string(APPEND duplicates "\n  \"${alias}\": ${alias_path_${alias}} and ${path}")
    endif()
  endmacro()
  foreach(path IN LISTS views pictures)
    get_filename_component(name "${path}" NAME)
    zolm_add_alias("${name}" "${path}")
  endforeach()
  foreach(path IN LISTS pictures)
    get_filename_component(name "${path}" NAME_WLE)
    zolm_add_alias("${name}" "${path}")
  endforeach()
  if(duplicates)
    message(FATAL_ERROR "duplicate resource alias in ${root} (the tree is flat: file names "
                        "must be unique):${duplicates}")
  endif()
  list(SORT entries)
  set(${out_var} "${entries}" PARENT_SCOPE)
endfunction()

# Writes the resource file QRC for the entries.
function(zolm_qml_write_qrc entries qrc)
  set(lines "")
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" pair "${entry}")
    list(GET pair 0 alias)
    list(GET pair 1 path)
    string(APPEND lines "    <file alias=\"${alias}\">${path}</file>\n")
  endforeach()
  file(CONFIGURE OUTPUT "${qrc}" CONTENT
"<!DOCTYPE RCC>
<RCC version=\"1.0\">
<qresource prefix=\"/\">
${lines}</qresource>
</RCC>
" @ONLY)
endfunction()

# Makes DIR a folder of links named as the entries' aliases: the resource tree on disk.
function(zolm_qml_link_tree entries dir)
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" pair "${entry}")
    list(GET pair 0 alias)
    list(GET pair 1 path)
    file(CREATE_LINK "${path}" "${dir}/${alias}" SYMBOLIC)
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  zolm_qml_resource_entries("${ZOLM_QML_DIR}" entries)
  zolm_qml_write_qrc("${entries}" "${ZOLM_QRC}")
endif()
