# TESSEL_SANITIZE selects a sanitizer build for the whole tree:
#   "address"  AddressSanitizer + UndefinedBehaviorSanitizer (the second test run of CI)
#   "thread"   ThreadSanitizer (concurrency suites)
set(TESSEL_SANITIZE "" CACHE STRING "Sanitizer build: empty, address or thread")

if(TESSEL_SANITIZE STREQUAL "address")
  # float-cast-overflow is not part of GCC's "undefined" group; the kernels convert floats to
  # integers everywhere, so it is asked for explicitly.
  set(TESSEL_SANITIZER_COMPILE_OPTIONS -fsanitize=address,undefined,float-cast-overflow
      -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)
  set(TESSEL_SANITIZER_LINK_OPTIONS -fsanitize=address,undefined,float-cast-overflow)
elseif(TESSEL_SANITIZE STREQUAL "thread")
  set(TESSEL_SANITIZER_COMPILE_OPTIONS -fsanitize=thread -fno-omit-frame-pointer)
  set(TESSEL_SANITIZER_LINK_OPTIONS -fsanitize=thread)
elseif(NOT TESSEL_SANITIZE STREQUAL "")
  message(FATAL_ERROR "TESSEL_SANITIZE must be empty, address or thread, not '${TESSEL_SANITIZE}'")
endif()

# The installed package hands the same options on to its hosts (TesselInstall.cmake).
add_compile_options(${TESSEL_SANITIZER_COMPILE_OPTIONS})
add_link_options(${TESSEL_SANITIZER_LINK_OPTIONS})

if(NOT TESSEL_SANITIZE STREQUAL "")
  # A sanitizer report needs files and lines only. Full debug information made each of the 120-odd
  # test programs about 300 MB: some 20 GB per build tree, on disks other work shares. -O1 keeps
  # the stacks whole (frame pointers stay) and takes a fifth off the instrumented suite's time.
  add_compile_options(-g1 -O1)
  # The debug information names the clone's folder; mapped to ".", a clone at another path hashes
  # alike and hits the shared compiler cache.
  add_compile_options(-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.)
  # With the sanitizers' checks inlined at -O1, GCC 12 loses track of which member of Value's
  # std::variant a moved-from temporary holds and warns of an uninitialised shared_ptr it never
  # reads; the optimised build, which analyses the same code, says nothing.
  add_compile_options(-Wno-maybe-uninitialized)
endif()
