# Builds the installer OUT of version VERSION from the staged folder STAGED with WIXL, from
# the descriptor WXS; MSIBUILD then adds the folder's entry on the system's PATH, which
# wixl has no element for: the Environment table's row ("=-*PATH": set on installing,
# removed on removing, a system variable; "[~];" keeps what PATH held and appends) and the
# two standard actions that write and remove it. The tests run it with a lower VERSION
# for the upgrade they try.
file(REMOVE ${OUT})
# wixl reads the files' Source paths relative to the folder it runs in.
execute_process(COMMAND ${WIXL} -a x64 -D Version=${VERSION} -D SourceDir=. -o ${OUT} ${WXS}
                WORKING_DIRECTORY ${STAGED} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "wixl could not build ${OUT} (status ${status})")
endif()
get_filename_component(folder ${OUT} DIRECTORY)
set(table ${folder}/Environment.idt)
file(WRITE ${table} "Environment\tName\tValue\tComponent_\ns72\tl255\tL255\ts72\nEnvironment\tEnvironment\n"
                    "PathEntry\t=-*PATH\t[~];[INSTALLDIR]\tTerminalWizard\n")
execute_process(COMMAND ${MSIBUILD} ${OUT} -i ${table}
                -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)"
                -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)"
                RESULT_VARIABLE status)
file(REMOVE ${table})
if(NOT status EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "msibuild could not add the PATH entry to ${OUT} (status ${status})")
endif()
