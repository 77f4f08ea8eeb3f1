// The passes' kernels built with the bit instructions (the build gives this file their flags); null where the
// build has no such flags.
#ifdef KELVANTO_BITS_BUILD
#define KELVANTO_KERNEL_TARGET bits_build
#define KELVANTO_KERNEL_NAME "bits"
#define KELVANTO_KERNEL_LEVEL 1
#define KELVANTO_KERNEL_TABLE bits_pass_kernels
#include "output/pass_kernels_body.h"
#else
#include "output/pass_kernels.h"
namespace kelvanto {
extern const PassKernels* const bits_pass_kernels;
const PassKernels* const bits_pass_kernels = nullptr;
}  // namespace kelvanto
#endif
