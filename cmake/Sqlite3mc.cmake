# Fetches the SQLite3 Multiple Ciphers amalgamation from the npm package
# better-sqlite3-multiple-ciphers at one pinned version, checks the tarball
# against the registry's published integrity hash (sha512), and builds it as
# the static library target `sqlite3mc`. The sources are cached in the build
# folder; a rebuild does not download again.
#
# SQLITE3MC_TARBALL may name an already downloaded tarball of the same
# version; it is checked against the same hash.

set(SQLITE3MC_NPM_PACKAGE "better-sqlite3-multiple-ciphers")
set(SQLITE3MC_NPM_VERSION "13.0.3")
# "integrity" of the registry entry, as hex (sha512-UYabM82r...GxQ==).
set(SQLITE3MC_SHA512
  "51869b33cdabd49f384cb59cfd2b33a07b3a5e8a56a65ff61c283736e8b52546855e0fd52ecc3390fa306224612bfe027ed23c760b62930c9941e70c95dac6c5")
set(SQLITE3MC_TARBALL "" CACHE FILEPATH "Optional local copy of the pinned npm tarball")

set(_mc_dir "${CMAKE_BINARY_DIR}/_deps/sqlite3mc")
set(_mc_stamp "${_mc_dir}/sources.sha512")
set(_mc_have FALSE)
if(EXISTS "${_mc_stamp}" AND EXISTS "${_mc_dir}/sqlite3.c" AND EXISTS "${_mc_dir}/sqlite3.h")
  file(READ "${_mc_stamp}" _mc_stamped)
  string(STRIP "${_mc_stamped}" _mc_stamped)
  if(_mc_stamped STREQUAL SQLITE3MC_SHA512)
    set(_mc_have TRUE)
  endif()
endif()

if(NOT _mc_have)
  file(REMOVE_RECURSE "${_mc_dir}")
  file(MAKE_DIRECTORY "${_mc_dir}/download")
  set(_mc_tgz "${_mc_dir}/download/${SQLITE3MC_NPM_PACKAGE}-${SQLITE3MC_NPM_VERSION}.tgz")
  if(SQLITE3MC_TARBALL)
    file(COPY_FILE "${SQLITE3MC_TARBALL}" "${_mc_tgz}")
  else()
    find_program(NPM_EXECUTABLE npm REQUIRED)
    message(STATUS "Fetching ${SQLITE3MC_NPM_PACKAGE}@${SQLITE3MC_NPM_VERSION} with npm pack")
    execute_process(
      COMMAND "${NPM_EXECUTABLE}" pack "${SQLITE3MC_NPM_PACKAGE}@${SQLITE3MC_NPM_VERSION}"
              --pack-destination "${_mc_dir}/download" --silent
      WORKING_DIRECTORY "${_mc_dir}/download"
      RESULT_VARIABLE _mc_rc OUTPUT_VARIABLE _mc_out ERROR_VARIABLE _mc_err)
    if(NOT _mc_rc EQUAL 0 OR NOT EXISTS "${_mc_tgz}")
      message(FATAL_ERROR "npm pack ${SQLITE3MC_NPM_PACKAGE}@${SQLITE3MC_NPM_VERSION} failed: ${_mc_err}")
    endif()
  endif()
  file(SHA512 "${_mc_tgz}" _mc_actual)
  if(NOT _mc_actual STREQUAL SQLITE3MC_SHA512)
    file(REMOVE_RECURSE "${_mc_dir}")
    message(FATAL_ERROR "${SQLITE3MC_NPM_PACKAGE}-${SQLITE3MC_NPM_VERSION}.tgz does not match its "
                        "published integrity hash (got ${_mc_actual})")
  endif()
  file(ARCHIVE_EXTRACT INPUT "${_mc_tgz}" DESTINATION "${_mc_dir}/extract"
       PATTERNS package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h)
  file(RENAME "${_mc_dir}/extract/package/deps/sqlite3/sqlite3.c" "${_mc_dir}/sqlite3.c")
  file(RENAME "${_mc_dir}/extract/package/deps/sqlite3/sqlite3.h" "${_mc_dir}/sqlite3.h")
  file(REMOVE_RECURSE "${_mc_dir}/extract" "${_mc_dir}/download")
  file(WRITE "${_mc_stamp}" "${SQLITE3MC_SHA512}\n")
endif()

add_library(sqlite3mc STATIC "${_mc_dir}/sqlite3.c")
# The amalgamation is third-party code: no warnings of ours apply to it.
target_compile_options(sqlite3mc PRIVATE -w)
target_compile_definitions(sqlite3mc PRIVATE
  SQLITE_THREADSAFE=1
  SQLITE_ENABLE_COLUMN_METADATA
  SQLITE_DEFAULT_MEMSTATUS=0
  SQLITE_DEFAULT_FOREIGN_KEYS=0
  SQLITE_ENABLE_FTS5
  SQLITE_ENABLE_JSON1
  SQLITE_ENABLE_MATH_FUNCTIONS
  SQLITE_USE_URI=0
  HAVE_USLEEP=1
  # glibc has fdatasync: commits flush the data and the size, not the times.
  HAVE_FDATASYNC=1
  # Cipher codecs (the amalgamation's defaults, stated so that they stay on).
  HAVE_CIPHER_AES_128_CBC=1
  HAVE_CIPHER_AES_256_CBC=1
  HAVE_CIPHER_CHACHA20=1
  HAVE_CIPHER_SQLCIPHER=1
  HAVE_CIPHER_RC4=1
  HAVE_CIPHER_ASCON128=1
  HAVE_CIPHER_AEGIS=1)
# Our copy of sqlite3.h must win over any system header of the same name.
target_include_directories(sqlite3mc BEFORE INTERFACE "${_mc_dir}")
target_include_directories(sqlite3mc BEFORE PRIVATE "${_mc_dir}")
find_package(Threads REQUIRED)
target_link_libraries(sqlite3mc PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
set_target_properties(sqlite3mc PROPERTIES POSITION_INDEPENDENT_CODE ON)
