# cmake -DDEFAULTS=dir -DHOME=dir -P seed_home.cmake: copies into HOME each default file it does
# not hold yet, the parameter file last, and never replaces a file that is there.
file(MAKE_DIRECTORY ${HOME})
file(GLOB files ${DEFAULTS}/*)
list(SORT files)
list(FILTER files EXCLUDE REGEX "/TAVO\\.PAR$")
list(APPEND files ${DEFAULTS}/TAVO.PAR)
foreach(f ${files})
  get_filename_component(name ${f} NAME)
  if(NOT EXISTS ${HOME}/${name})
    file(COPY ${f} DESTINATION ${HOME})
  endif()
endforeach()
