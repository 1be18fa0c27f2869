// SPDX-License-Identifier: MIT
/* An optional export of the simulated adapter's library, beyond the product's interface
 * (CorvaneX.h): why the calling thread's last call failed, in words with what to do, so
 * that the tools can say so where their users look. A vendor's library does not have it:
 * the loader looks it up by name and the tools do without it when it is missing. */
#ifndef CORVANE_LAST_ERROR_H
#define CORVANE_LAST_ERROR_H

#include "CorvaneX.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The name the loader looks up. */
#define CORVANEX_LAST_ERROR_NAME "CorvaneSim_LastError"

/* "" when the calling thread's last call did not fail in the library itself (an unplugged
 * adapter, a byte not acknowledged), else a sentence such as "The state folder ... is open
 * to other users ...: run ...". Valid until the thread's next call into the library. */
CORVANE_API const char* CorvaneSim_LastError(void);

#ifdef __cplusplus
}
#endif

#endif
