#include "output/pass_kernels.h"

#include <atomic>

namespace kelvanto {

// Each defined by its own build of the body; a build for which the compiler had no flags
// is null.
extern const PassKernels* const plain_pass_kernels;
extern const PassKernels* const bits_pass_kernels;
extern const PassKernels* const vector_pass_kernels;

namespace {

// What the processor has: 0 the baseline, 1 the bit instructions, 2 those and AVX2.
int processor_level() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("popcnt") || !__builtin_cpu_supports("bmi") || !__builtin_cpu_supports("bmi2"))
    return 0;
  return __builtin_cpu_supports("avx2") ? 2 : 1;
#else
  return 0;
#endif
}

std::atomic<const PassKernels*> chosen{nullptr};

}  // namespace

std::vector<const PassKernels*> runnable_pass_kernels() {
  static const int level = processor_level();
  std::vector<const PassKernels*> runnable;
  for (const PassKernels* kernels : {plain_pass_kernels, bits_pass_kernels, vector_pass_kernels})
    if (kernels != nullptr && kernels->level <= level) runnable.push_back(kernels);
  return runnable;
}

const PassKernels& pass_kernels() {
  static const PassKernels* const fastest = runnable_pass_kernels().back();
  const PassKernels* const kernels = chosen.load(std::memory_order_relaxed);
  return kernels != nullptr ? *kernels : *fastest;
}

void choose_pass_kernels(const PassKernels* kernels) { chosen.store(kernels, std::memory_order_relaxed); }

}  // namespace kelvanto
