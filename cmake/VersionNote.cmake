# Embeds into a program file the note that records its file version (from
# the project version) and the time it was configured for building.
function(vx_version_note target)
  string(TIMESTAMP VX_BUILD_DATE "%Y-%m-%dT%H:%M:%S")
  set(desc "FileVersion=${PROJECT_VERSION}\nBuildDate=${VX_BUILD_DATE}\n")
  string(LENGTH "${desc}" VX_DESC_SIZE)
  string(REPLACE "\n" "\\n" VX_DESC "${desc}")
  set(VX_TARGET ${target})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/VersionNote.cpp.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${target}_VersionNote.cpp @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_VersionNote.cpp)
endfunction()
