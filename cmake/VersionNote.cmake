# Embeds into a program file the note that records its file version (from
# the project version) and the time it was built. The note is compiled with a
# placeholder date that vx_stamp overwrites after every link of the program,
# so configuring again does not rebuild anything.
add_executable(vx_stamp ${CMAKE_CURRENT_LIST_DIR}/VersionStamp.cpp)

function(vx_version_note target)
  set(desc "FileVersion=${PROJECT_VERSION}\nBuildDate=0000-00-00T00:00:00\n")
  string(LENGTH "${desc}" VX_DESC_SIZE)
  string(REPLACE "\n" "\\n" VX_DESC "${desc}")
  set(VX_TARGET ${target})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/VersionNote.cpp.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${target}_VersionNote.cpp @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_VersionNote.cpp)
  add_dependencies(${target} vx_stamp)
  add_custom_command(TARGET ${target} POST_BUILD COMMAND vx_stamp $<TARGET_FILE:${target}> VERBATIM)
endfunction()
