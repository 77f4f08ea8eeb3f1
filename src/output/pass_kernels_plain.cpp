// The passes' kernels built for the processor family's baseline.
#define KELVANTO_KERNEL_TARGET plain_build
#define KELVANTO_KERNEL_NAME "plain"
#define KELVANTO_KERNEL_LEVEL 0
#define KELVANTO_KERNEL_TABLE plain_pass_kernels
#include "output/pass_kernels_body.h"
