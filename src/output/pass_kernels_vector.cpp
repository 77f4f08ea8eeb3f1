// The passes' kernels built with the bit instructions and AVX2 (the build gives this file their flags); null
// where the build has no such flags.
#ifdef KELVANTO_VECTOR_BUILD
#define KELVANTO_KERNEL_TARGET vector_build
#define KELVANTO_KERNEL_NAME "vector"
#define KELVANTO_KERNEL_LEVEL 2
#define KELVANTO_KERNEL_TABLE vector_pass_kernels
#include "output/pass_kernels_body.h"
#else
#include "output/pass_kernels.h"
namespace kelvanto {
extern const PassKernels* const vector_pass_kernels;
const PassKernels* const vector_pass_kernels = nullptr;
}  // namespace kelvanto
#endif
