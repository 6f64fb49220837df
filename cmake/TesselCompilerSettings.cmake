# Project-wide compiler settings.
# The imaging kernels fix every result to the bit and the order of evaluation, so floating point
# contraction (fused multiply-add) and -ffast-math stay off everywhere.
add_compile_options(-Wall -Wextra -ffp-contract=off)

# Applies the stricter warning set to a target of ours (not to generated or third-party code).
function(tessel_target_warnings target)
  target_compile_options(${target} PRIVATE -Wshadow=local -Wpointer-arith -Wvla)
endfunction()

# Programs link with lld where it is installed: the test programs link the same large static
# libraries again and again, which GNU ld takes several times longer to do.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld TESSEL_HAVE_LLD)
if(TESSEL_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
