/* vips gaussblur timed the way bench-filter times MESK's kernel
 * (BM_GaussianKernelSigma10), in one process: an RGBA8 picture of grey
 * noise already in memory, the mask widened to MESK's support (61 taps at
 * sigma 10, found from the mask vips builds), one untimed pass that takes the
 * output memory fresh, then timed passes that write into that same memory.
 * Prints the mask width and the median seconds of the timed passes.
 *
 *   vips_gaussblur SIDE THREADS PASSES
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <vips/vips.h>

static const double kSigma = 10.0;
static const int kTaps = 61; /* MESK's: 2 * ceil(3 sigma) + 1 */

static int mask_width(double min_ampl) {
    VipsImage* mask = NULL;
    if (vips_gaussmat(&mask, kSigma, min_ampl, "separable", TRUE, "precision", VIPS_PRECISION_INTEGER, NULL))
        vips_error_exit("gaussmat");
    const int w = mask->Xsize;
    g_object_unref(mask);
    return w;
}

/* The largest min_ampl whose mask has kTaps taps. */
static double min_ampl_for_taps(void) {
    double lo = 1e-6, hi = 0.5; /* width(lo) >= kTaps > width(hi) */
    for (int i = 0; i < 60; ++i) {
        const double mid = sqrt(lo * hi);
        if (mask_width(mid) >= kTaps) lo = mid;
        else hi = mid;
    }
    return lo;
}

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static int compare(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0])) vips_error_exit(NULL);
    if (argc != 4) {
        fprintf(stderr, "usage: %s SIDE THREADS PASSES\n", argv[0]);
        return 2;
    }
    const int side = atoi(argv[1]), threads = atoi(argv[2]), passes = atoi(argv[3]);
    vips_concurrency_set(threads);
    vips_cache_set_max(0); /* every pass computes */
    const size_t bytes = (size_t)side * side * 4;
    unsigned char* in_px = malloc(bytes);
    unsigned char* out_px = malloc(bytes);
    if (!in_px || !out_px) return 1;
    unsigned state = 42;
    for (size_t i = 0; i < bytes; i += 4) {
        state = state * 1664525u + 1013904223u;
        const unsigned char v = (unsigned char)(state >> 24);
        in_px[i] = in_px[i + 1] = in_px[i + 2] = in_px[i + 3] = v;
    }
    const double min_ampl = min_ampl_for_taps();
    printf("mask %d taps (min_ampl %.6f, default %d taps)\n", mask_width(min_ampl), min_ampl, mask_width(0.2));

    double* times = malloc(sizeof(double) * (size_t)(passes + 1));
    for (int pass = 0; pass <= passes; ++pass) {
        VipsImage* in = vips_image_new_from_memory(in_px, bytes, side, side, 4, VIPS_FORMAT_UCHAR);
        VipsImage* out = vips_image_new_from_memory(out_px, bytes, side, side, 4, VIPS_FORMAT_UCHAR);
        VipsImage* blurred = NULL;
        const double t0 = now();
        if (vips_gaussblur(in, &blurred, kSigma, "min_ampl", min_ampl, NULL)) vips_error_exit("gaussblur");
        if (vips_image_write(blurred, out)) vips_error_exit("write");
        times[pass] = now() - t0;
        g_object_unref(blurred);
        g_object_unref(out);
        g_object_unref(in);
    }
    /* Pass 0 touched the output memory first; it is left out. */
    qsort(times + 1, (size_t)passes, sizeof(double), compare);
    printf("median %.6f\n", times[1 + passes / 2]);
    /* A pixel of the middle, so that a pass that wrote nothing shows. */
    const size_t mid = ((size_t)side / 2 * side + side / 2) * 4;
    printf("centre %d (input %d)\n", out_px[mid], in_px[mid]);
    free(times);
    free(in_px);
    free(out_px);
    vips_shutdown();
    return 0;
}
