# openssl_folder_problems(<image> <variable>): sets <variable> to the problems
# with the folders from which the libcrypto linked into <image> would read its
# configuration file (OPENSSLDIR), engines (ENGINESDIR) and provider modules
# (MODULESDIR). They are found among the image's strings as libcrypto holds
# them: the configuration folder through its default certificate file
# "<OPENSSLDIR>/cert.pem", the others by their last names ".../engines-<n>" and
# ".../ossl-modules", and all three as OpenSSL_version reports them
# (OPENSSLDIR: "<folder>"), where that is linked in. Each must be an absolute
# folder with a drive letter (C:/... or C:\...): one that starts with a single
# / or \ lies on whatever drive is current, where any user can create it, and
# one that starts with two lies on another machine. The configuration folder
# must be found; an image without engine or module folders loads none.
function(openssl_folder_problems image variable)
  file(STRINGS "${image}" strings
       REGEX "^(OPENSSLDIR|ENGINESDIR|MODULESDIR): \"|[/\\]cert\\.pem$|[/\\]engines-[0-9]+$|[/\\]ossl-modules$")
  set(found)
  foreach(string IN LISTS strings)
    if(string MATCHES "^(OPENSSLDIR|ENGINESDIR|MODULESDIR): \"(.*)\"$")
      list(APPEND found "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}")
    elseif(string MATCHES "^(.*)[/\\]cert\\.pem$")
      list(APPEND found "OPENSSLDIR|${CMAKE_MATCH_1}")
    elseif(string MATCHES "[/\\]engines-[0-9]+$")
      list(APPEND found "ENGINESDIR|${string}")
    else()
      list(APPEND found "MODULESDIR|${string}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES found)

  set(problems)
  if(NOT found MATCHES "(^|;)OPENSSLDIR\\|")
    list(APPEND problems "no configuration folder (<OPENSSLDIR>/cert.pem) found: libcrypto's folders cannot be checked")
  endif()
  foreach(entry IN LISTS found)
    string(REGEX MATCH "^([A-Z]+)\\|(.*)$" entry "${entry}")
    set(kind ${CMAKE_MATCH_1})
    set(folder "${CMAKE_MATCH_2}")
    if(folder MATCHES "^[/\\][/\\]")
      list(APPEND problems "${kind} \"${folder}\" is a folder on another machine")
    elseif(folder MATCHES "^[/\\]")
      list(APPEND problems "${kind} \"${folder}\" lies on the current drive, where any user can create it")
    elseif(NOT folder MATCHES "^[A-Za-z]:[/\\]")
      list(APPEND problems "${kind} \"${folder}\" is no absolute folder with a drive letter")
    endif()
  endforeach()
  set(${variable} "${problems}" PARENT_SCOPE)
endfunction()
