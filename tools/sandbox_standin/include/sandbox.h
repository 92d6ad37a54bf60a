#ifndef SANDBOX_STANDIN_SANDBOX_H
#define SANDBOX_STANDIN_SANDBOX_H

/* The system sandbox library's entry points, with the prototypes the
 * sandboxed launch calls. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Applies `profile` (profile-language text) to the calling process.
 * Returns 0 on success; on failure returns -1 and, when `errorbuf` is not
 * null, stores an error text there that the caller releases with
 * sandbox_free_error. */
int sandbox_init(const char* profile, uint64_t flags, char** errorbuf);

void sandbox_free_error(char* errorbuf);

#ifdef __cplusplus
}
#endif

#endif
