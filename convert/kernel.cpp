/*
 * Tests the processor's features and keeps one process-wide choice of kernel, which starts as the
 * best supported one and changes only through a checked override.
 */
#include "convert/kernel.h"

#include <initializer_list>

namespace {

// The first call picks the kernel; the returned reference lets convert_use_kernel replace it for
// later calls.
ConvertKernel& in_use()
{
    static ConvertKernel kernel = convert_kernel_best();
    return kernel;
}

}  // namespace

bool convert_kernel_supported(ConvertKernel kernel)
{
    switch (kernel) {
    case ConvertKernel::scalar:
        return true;
#if CONVERT_X86
    case ConvertKernel::avx2:
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
               __builtin_cpu_supports("popcnt");
    case ConvertKernel::avx512vbmi:
        // BMI2 is needed beside AVX-512 because the overstrike kernel spreads letter bits with
        // _pdep_u64.
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
               __builtin_cpu_supports("bmi2");
#else
    case ConvertKernel::avx2:
    case ConvertKernel::avx512vbmi:
        return false;
#endif
    }
    return false;
}

ConvertKernel convert_kernel_best()
{
    // The first supported entry wins, so the wider kernel must stand first.
    for (ConvertKernel k : {ConvertKernel::avx512vbmi, ConvertKernel::avx2}) {
        if (convert_kernel_supported(k)) {
            return k;
        }
    }
    return ConvertKernel::scalar;
}

ConvertKernel convert_kernel()
{
    return in_use();
}

bool convert_use_kernel(ConvertKernel kernel)
{
    // Checked before the store, so a refused kernel leaves the current choice as it was.
    if (!convert_kernel_supported(kernel)) {
        return false;
    }
    in_use() = kernel;
    return true;
}

const char* convert_kernel_name(ConvertKernel kernel)
{
    switch (kernel) {
    case ConvertKernel::scalar:
        return "scalar";
    case ConvertKernel::avx2:
        return "avx2";
    case ConvertKernel::avx512vbmi:
        return "avx512vbmi";
    }
    return "?";
}
