# Copies the shipped support files from SRC into the program folder DST.
file(GLOB entries RELATIVE ${SRC} ${SRC}/*)
foreach(e IN LISTS entries)
  # The manual's HTML is its source; the program opens the PDF made from it.
  if(e MATCHES "^(CMakeLists\\.txt|CopyData\\.cmake|README\\.md|.*\\.html)$")
    continue()
  endif()
  file(COPY ${SRC}/${e} DESTINATION ${DST})
endforeach()
