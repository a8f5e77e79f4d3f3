// The vector kernels of the conversion modules, chosen at run time by what
// the processor offers, with a portable scalar kernel beside them.
#pragma once

// The vector kernels are built only for x86 processors; elsewhere the scalar
// kernel is the only one.
#if defined(__x86_64__) || defined(__i386__)
#define CONVERT_X86 1
#else
#define CONVERT_X86 0
#endif

enum class ConvertKernel {
    scalar,
    avx2,
    // AVX-512 F and BW with the byte permutes of VBMI and the byte compress
    // of VBMI2.
    avx512vbmi,
};

bool convert_kernel_supported(ConvertKernel kernel);
// The fastest kernel this processor runs.
ConvertKernel convert_kernel_best();
// The kernel in use: the fastest one unless another was forced.
ConvertKernel convert_kernel();
// Uses the given kernel from now on; false, and no change, when the
// processor lacks it.
bool convert_use_kernel(ConvertKernel kernel);
const char* convert_kernel_name(ConvertKernel kernel);
