#ifndef DESKPILOT_DESKPILOT_H
#define DESKPILOT_DESKPILOT_H

/* The C interface of deskpilot. Request texts are NUL-terminated UTF-8 owned
 * by the caller and only read during the call. Every returned text is
 * allocated by the library and released by the caller with dp_free. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* {"accessibility": bool, "screenRecording": bool} */
char* dp_capabilities(void);
/* A JSON list of display records. */
char* dp_displays(void);
/* Observes the desktop; answers the result envelope. */
char* dp_observe(const char* request, uint64_t requestId);
/* Marks a request cancelled; it may come before the request starts. */
void dp_cancel(uint64_t requestId);
/* Forgets a stored observation; the id is bare text, not JSON. */
void dp_release_observation(const char* observationId);
/* Releases a text or buffer returned by the library; null is allowed. */
void dp_free(void* pointer);

/* Registers the host's cursor windows by a JSON list of window numbers; text
 * that is not such a list leaves the set unchanged. */
void dp_set_cursor_windows(const char* windowNumbers);
/* {"bounds": rectangle or null} of an on-screen normal window. */
char* dp_cursor_window_bounds(uint32_t windowNumber);

#ifdef __cplusplus
}
#endif

#endif
