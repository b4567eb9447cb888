# Writes OUT with the project's VERSION and the build's revision suffix: "-<count>-g<id>",
# "-dirty" for a modified tree, nothing outside a git checkout. The file is rewritten only when the text changes.
execute_process(COMMAND git -C "${SRC}" rev-list --count HEAD OUTPUT_VARIABLE count
	OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE r1)
execute_process(COMMAND git -C "${SRC}" rev-parse --short=8 HEAD OUTPUT_VARIABLE id
	OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE r2)
set(suffix "")
if(r1 EQUAL 0 AND r2 EQUAL 0)
	set(suffix "-${count}-g${id}")
	execute_process(COMMAND git -C "${SRC}" status --porcelain --untracked-files=no OUTPUT_VARIABLE dirty
		OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
	if(NOT dirty STREQUAL "")
		set(suffix "${suffix}-dirty")
	endif()
endif()
set(text "#define VANTREL_VERSION \"${VERSION}\"\n#define VANTREL_REVISION \"${suffix}\"\n")
if(EXISTS "${OUT}")
	file(READ "${OUT}" old)
else()
	set(old "")
endif()
if(NOT old STREQUAL text)
	file(WRITE "${OUT}" "${text}")
endif()
