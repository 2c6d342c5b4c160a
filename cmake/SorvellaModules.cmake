# One static library per source folder; a folder's tests live in tests/unit/<folder> and build
# into one test program per folder. Files named *_win.cpp hold the Windows calls; the others
# are plain C++ and also build natively (fuzzing).

# A folder uses only the folders below it (README, "Layout"): tray/ is the top, as the resident
# opens the window of app/; the program's entry (app/Main.cpp) links it.
set(SORVELLA_FOLDERS base accounts ui switching settings games app tray)
set(SORVELLA_DEPS_base "")
set(SORVELLA_DEPS_accounts sorvella_base)
set(SORVELLA_DEPS_ui sorvella_base)
set(SORVELLA_DEPS_switching sorvella_ui sorvella_accounts sorvella_base)
set(SORVELLA_DEPS_settings sorvella_ui sorvella_accounts sorvella_base)
set(SORVELLA_DEPS_games sorvella_accounts sorvella_base)
set(SORVELLA_DEPS_app sorvella_games sorvella_settings sorvella_switching sorvella_accounts sorvella_ui sorvella_base)
set(SORVELLA_DEPS_tray sorvella_app sorvella_games sorvella_settings sorvella_switching sorvella_accounts
    sorvella_ui sorvella_base)
set(SORVELLA_SYSTEM_LIBS shell32 comctl32 ole32 advapi32 user32 gdi32 kernel32 uuid wtsapi32)

# GDI+ is not among the libraries Windows always takes from its own folder: as an ordinary import
# it would be looked for beside the program first, before any of the program's code runs. It is
# linked for loading at its first call instead, when the program has already limited the search
# to the system folder (its hook in ui/Module_win.cpp loads it from there). MinGW: an import
# library of that kind is made from the toolchain's own gdiplus import library.
function(sorvella_gdiplus_delayed)
  if(MSVC)
    add_link_options(/DELAYLOAD:gdiplus.dll)
    set(SORVELLA_GDIPLUS gdiplus delayimp PARENT_SCOPE)
    return()
  endif()
  set(delayed ${CMAKE_BINARY_DIR}/generated/libgdiplus_delayed.a)
  if(NOT EXISTS ${delayed})
    set(target_flag "")
    if(CMAKE_CXX_COMPILER_TARGET)
      set(target_flag --target=${CMAKE_CXX_COMPILER_TARGET})
    endif()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${target_flag} -print-file-name=libgdiplus.a
                    OUTPUT_VARIABLE imports OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${CMAKE_NM} -g ${imports} OUTPUT_VARIABLE symbols RESULT_VARIABLE nm_result)
    # "__imp_GdipAlloc" (x86_64), "__imp__GdipAlloc@4" (i686): the names with their decoration.
    string(REGEX MATCHALL "__imp__?G[A-Za-z0-9_@]+" names "${symbols}")
    list(TRANSFORM names REPLACE "^__imp__?" "")
    list(REMOVE_DUPLICATES names)
    if(NOT nm_result EQUAL 0 OR NOT names)
      message(FATAL_ERROR "no GDI+ functions read from ${imports}")
    endif()
    list(JOIN names "\n" exports)
    file(WRITE ${CMAKE_BINARY_DIR}/generated/gdiplus.def "LIBRARY gdiplus.dll\nEXPORTS\n${exports}\n")
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      # --kill-at: the DLL's names carry no "@N".
      set(machine -m i386 --kill-at)
    else()
      set(machine -m i386:x86-64)
    endif()
    execute_process(COMMAND ${CMAKE_DLLTOOL} ${machine} -d ${CMAKE_BINARY_DIR}/generated/gdiplus.def
                            -D gdiplus.dll -y ${delayed} RESULT_VARIABLE dlltool_result)
    if(NOT dlltool_result EQUAL 0)
      message(FATAL_ERROR "dlltool could not make ${delayed}")
    endif()
  endif()
  set(SORVELLA_GDIPLUS ${delayed} PARENT_SCOPE)
endfunction()

function(sorvella_windows_targets)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/wine-exec.sh)
  # No runtime DLLs next to the program: libgcc, libstdc++ and winpthread go inside it (with
  # MSVC: the static C runtime).
  if(MINGW)
    add_link_options(-static -static-libgcc -static-libstdc++ -Wl,--gc-sections)
  elseif(MSVC)
    set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>" PARENT_SCOPE)
    set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
  endif()

  # The program's own code throws nothing and asks no object its type: the allocation functions
  # and the library's throw helpers in app/Main.cpp end the program instead (out of memory: the
  # box, then the end). Without exceptions and RTTI it carries no unwind tables, no unwinder and
  # no type descriptions. The program runs on one thread, so a function's static is made without
  # the library's guard (which would bring that runtime back). Tests, helpers and benchmarks keep
  # the compiler's defaults.
  # -Oz (GCC 12 and later) where the build asks for size: about 1 % less code than -Os; the
  # account reader's files keep -O2 (below).
  if(MINGW)
    set(lean_options -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-threadsafe-statics)
    if((CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
       AND CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
      list(APPEND lean_options -Oz)
    endif()
    # Where the build asks for size, no local copies of shared functions with their arguments
    # rewritten (GCC's "isra" clones): each file made its own copy of the string members it
    # calls (the move assignment eight times, the allocation helper twenty times), instead of
    # calling the one copy all files share. About 7.5 KB.
    if(CMAKE_BUILD_TYPE STREQUAL "MinSizeRel" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      list(APPEND lean_options -fno-ipa-sra)
    endif()
    # Link-time optimisation (the product's clang build, cmake/toolchain-clang-i686.cmake): the
    # libraries hold LLVM bitcode and the link compiles the program as one unit, so each template
    # is instantiated once and code used in one place is inlined there. GCC 12 for i686 stops on
    # this code with an internal compiler error.
    if(SORVELLA_LTO)
      list(APPEND lean_options -flto)
    endif()
  else()
    set(lean_options "")
  endif()

  sorvella_gdiplus_delayed()
  list(APPEND SORVELLA_SYSTEM_LIBS ${SORVELLA_GDIPLUS})

  foreach(folder IN LISTS SORVELLA_FOLDERS)
    file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    list(FILTER srcs EXCLUDE REGEX "/app/Main\\.cpp$")
    add_library(sorvella_${folder} STATIC ${srcs})
    target_compile_options(sorvella_${folder} PRIVATE ${lean_options})
    # The account file's reader runs over every byte of the file at start-up: its files (and the
    # key index it hashes every key with) are built for speed (at -Os its loops call the string
    # helpers instead of inlining them and run two to three times as long). The rest of the
    # folder (the switch's patcher and file layer, the avatar cache, the account list) stays as
    # the build says: about 14 KB less in the product, on files of a few kilobytes.
    if(folder STREQUAL "accounts" AND NOT MSVC)
      set_source_files_properties(
        ${PROJECT_SOURCE_DIR}/accounts/JsonStream.cpp ${PROJECT_SOURCE_DIR}/accounts/JsonReader.cpp
        ${PROJECT_SOURCE_DIR}/accounts/BuildAccountList.cpp ${PROJECT_SOURCE_DIR}/accounts/VdfRewrite.cpp
        ${PROJECT_SOURCE_DIR}/accounts/KeyIndex.cpp
        TARGET_DIRECTORY sorvella_${folder} PROPERTIES COMPILE_OPTIONS -O2)
    endif()
    target_include_directories(sorvella_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(sorvella_${folder} PUBLIC ${SORVELLA_DEPS_${folder}} ${SORVELLA_SYSTEM_LIBS})
  endforeach()

  # The version is written once, in project(VERSION): the header the resource script and the
  # caption read, and the manifest, are made from it in the build tree (res/ there).
  # A part project(VERSION) leaves out counts as 0: Windows wants all four.
  foreach(part MAJOR MINOR PATCH TWEAK)
    set(SORVELLA_VERSION_${part} "${PROJECT_VERSION_${part}}")
    if(SORVELLA_VERSION_${part} STREQUAL "")
      set(SORVELLA_VERSION_${part} 0)
    endif()
  endforeach()
  set(SORVELLA_VERSION
      "${SORVELLA_VERSION_MAJOR}.${SORVELLA_VERSION_MINOR}.${SORVELLA_VERSION_PATCH}.${SORVELLA_VERSION_TWEAK}")
  set(generated ${CMAKE_BINARY_DIR}/generated)
  configure_file(${PROJECT_SOURCE_DIR}/res/Version.h.in ${generated}/res/Version.h @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/res/Sorvella.manifest.in ${generated}/res/Sorvella.manifest @ONLY)
  target_include_directories(sorvella_app PUBLIC ${generated})

  # The resource compiler's dependency scan does not see the files the script pulls in.
  set_source_files_properties(${PROJECT_SOURCE_DIR}/res/Sorvella.rc PROPERTIES OBJECT_DEPENDS
    "${PROJECT_SOURCE_DIR}/res/Sorvella.ico;${PROJECT_SOURCE_DIR}/res/Launch.ico;${generated}/res/Sorvella.manifest;${generated}/res/Version.h")
  add_executable(Sorvella WIN32 app/Main.cpp res/Sorvella.rc)
  set_source_files_properties(app/Main.cpp PROPERTIES COMPILE_OPTIONS "${lean_options}")
  target_link_libraries(Sorvella PRIVATE sorvella_tray)
  if(MINGW)
    target_link_options(Sorvella PRIVATE -s)
  endif()
  # The link compiles the program's code once more, with the options it was compiled with.
  if(SORVELLA_LTO)
    target_link_options(Sorvella PRIVATE ${lean_options})
  endif()
  set_target_properties(Sorvella PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

  if(SORVELLA_TESTS)
    sorvella_test_targets()
    sorvella_bench_targets()
  endif()
endfunction()

function(sorvella_test_targets)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  # Helper programs the end-to-end tests start: the stand-in Steam client, a process lister, a
  # holder of files and locks, and others.
  file(GLOB helpers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/standin/*.cpp)
  foreach(src IN LISTS helpers)
    get_filename_component(name ${src} NAME_WE)
    add_executable(standin_${name} ${src})
    set_target_properties(standin_${name} PROPERTIES OUTPUT_NAME ${name}
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/standin)
    # The accessibility reader reads another process's window through oleacc.
    target_link_libraries(standin_${name} PRIVATE advapi32 user32 shell32 ole32 oleaut32 oleacc)
  endforeach()
  # The stand-in client has no console, as the client has none: a console window of its own
  # would take the activation from what a test types into (see tools/standin/steam.cpp).
  set_target_properties(standin_steam PROPERTIES WIN32_EXECUTABLE ON)
  # The stand-in client reads Steam's files with the program's own reader of their text format.
  target_sources(standin_steam PRIVATE ${PROJECT_SOURCE_DIR}/accounts/VdfPatch.cpp)
  target_include_directories(standin_steam PRIVATE ${PROJECT_SOURCE_DIR})

  foreach(folder IN LISTS SORVELLA_FOLDERS)
    file(GLOB tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/unit/${folder}/*.cpp)
    if(tests)
      add_executable(unit_${folder} ${tests})
      # oleacc and oleaut32: the tests read the windows as a screen reader does; imm32: they look
      # at a window's input-method context.
      target_link_libraries(unit_${folder} PRIVATE sorvella_${folder} GTest::gtest_main oleacc oleaut32 imm32)
      target_include_directories(unit_${folder} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
      add_test(NAME unit_${folder} COMMAND unit_${folder})
      # The in-process tests share the test run's display and Wine prefix: one at a time.
      set_tests_properties(unit_${folder} PROPERTIES TIMEOUT 900 RESOURCE_LOCK wine_unit)
    endif()
  endforeach()

  # The steps of the safe file replacement are built once more into the tests of Steam's files,
  # with the tests' exceptions (the library has none): a plan that throws std::bad_alloc is caught
  # there, as the code says for a build with exceptions. The library's copy is then never linked in.
  target_sources(unit_accounts PRIVATE ${PROJECT_SOURCE_DIR}/base/SafeFile.cpp)

  # The tests that start the built program: its resources (app/), the resident's second start
  # (tray/).
  foreach(folder app tray)
    if(TARGET unit_${folder})
      set_property(TEST unit_${folder} APPEND PROPERTY ENVIRONMENT "SORVELLA_EXE=$<TARGET_FILE:Sorvella>")
    endif()
  endforeach()
  # Wine hands every saved shortcut to its desktop-entry writer, which would put entries for
  # the tests' shortcuts (games/, and the menus above it) outside the prefix.
  foreach(folder games app tray)
    if(TARGET unit_${folder})
      set_property(TEST unit_${folder} APPEND PROPERTY ENVIRONMENT "WINEDLLOVERRIDES=winemenubuilder.exe=d")
    endif()
  endforeach()

  # Dates depend on the time zone: the date tests run once more at UTC.
  if(TARGET unit_app)
    add_test(NAME unit_app_utc COMMAND unit_app --gtest_filter=*Date*)
    set_tests_properties(unit_app_utc PROPERTIES TIMEOUT 300 RESOURCE_LOCK wine_unit ENVIRONMENT "TZ=UTC")
  endif()

  # Bounded runs of the fuzz targets (native build): the file reader's, the JSON reader against
  # RapidJSON, and the patches of Steam's files. One at a time, as they build in the same tree.
  set(SORVELLA_FUZZ_SECONDS 60 CACHE STRING "How long the test run fuzzes each fuzz target")
  add_test(NAME fuzz_vdf COMMAND bash ${PROJECT_SOURCE_DIR}/tools/fuzz.sh ${SORVELLA_FUZZ_SECONDS})
  add_test(NAME fuzz_json_diff COMMAND bash ${PROJECT_SOURCE_DIR}/tools/fuzz.sh ${SORVELLA_FUZZ_SECONDS} json_diff_fuzz)
  # The in-place patches of Steam's files: only the named values change, and they read back.
  add_test(NAME fuzz_vdf_patch COMMAND bash ${PROJECT_SOURCE_DIR}/tools/fuzz.sh ${SORVELLA_FUZZ_SECONDS} vdf_patch_fuzz)
  # Changes of Sorvella.ini: exactly the change, read back, every other byte as it was.
  add_test(NAME fuzz_settings COMMAND bash ${PROJECT_SOURCE_DIR}/tools/fuzz.sh ${SORVELLA_FUZZ_SECONDS} settings_fuzz)
  set_tests_properties(fuzz_vdf fuzz_json_diff fuzz_vdf_patch fuzz_settings PROPERTIES TIMEOUT 900
                       RESOURCE_LOCK native_fuzz)

  # End-to-end tests: each script drives the real Sorvella.exe in a Wine prefix of its own.
  file(GLOB e2e CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/e2e/*_test.sh)
  foreach(script IN LISTS e2e)
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME e2e_${name} COMMAND bash ${script})
    # One at a time: the switch gives a stopped client 500 ms to go, and two Wine-heavy tests
    # side by side on two cores can stretch that past the limit.
    set_tests_properties(e2e_${name} PROPERTIES TIMEOUT 600 RESOURCE_LOCK e2e ENVIRONMENT
      "SORVELLA_EXE=$<TARGET_FILE:Sorvella>;STANDIN_DIR=${CMAKE_BINARY_DIR}/standin;SORVELLA_SOURCE=${PROJECT_SOURCE_DIR};SORVELLA_BUILD=${CMAKE_BINARY_DIR}")
  endforeach()
endfunction()

function(sorvella_native_targets)
  # Plain C++ parts only: base and accounts without their *_win.cpp halves.
  set(srcs "")
  foreach(folder base accounts)
    file(GLOB f CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    list(FILTER f EXCLUDE REGEX "_win\\.cpp$")
    list(APPEND srcs ${f})
  endforeach()
  add_library(sorvella_pure STATIC ${srcs})
  target_include_directories(sorvella_pure PUBLIC ${PROJECT_SOURCE_DIR})
  if(SORVELLA_FUZZ)
    file(GLOB fuzzers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
    foreach(src IN LISTS fuzzers)
      get_filename_component(name ${src} NAME_WE)
      add_executable(${name} ${src})
      target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
      target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
      target_compile_options(sorvella_pure PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
      target_link_libraries(${name} PRIVATE sorvella_pure)
    endforeach()
    # The settings file's rules live with the settings, above base and accounts: their one plain
    # file (in whichever folder the settings have) is built into their fuzzer.
    if(TARGET settings_fuzz)
      file(GLOB settings_rules CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/*/SettingsFile.cpp)
      target_sources(settings_fuzz PRIVATE ${settings_rules})
    endif()
  endif()
endfunction()

# Benchmarks: bench/*.cpp, each a console program over the program's own code, run under Wine
# by tools/bench.sh. Not tests: they print figures and never fail on them.
function(sorvella_bench_targets)
  file(GLOB benches CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cpp)
  # RapidJSON (Debian's rapidjson-dev, header-only) is the benchmarks' yardstick only. Its folder
  # is linked on its own so the cross compiler never sees the rest of the host's /usr/include.
  set(rapidjson_root ${CMAKE_BINARY_DIR}/bench-include)
  if(EXISTS /usr/include/rapidjson AND NOT EXISTS ${rapidjson_root}/rapidjson)
    file(MAKE_DIRECTORY ${rapidjson_root})
    file(CREATE_LINK /usr/include/rapidjson ${rapidjson_root}/rapidjson SYMBOLIC)
  endif()
  foreach(src IN LISTS benches)
    get_filename_component(name ${src} NAME_WE)
    add_executable(bench_${name} ${src})
    target_link_libraries(bench_${name} PRIVATE sorvella_app)
    target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR} ${rapidjson_root})
    set_target_properties(bench_${name} PROPERTIES OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  endforeach()
endfunction()
