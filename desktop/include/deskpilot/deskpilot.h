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

/* Renders the PNG screenshot a capture plan describes. *image and *length are
 * set to null and 0 first; on success *image holds the PNG (release it with
 * dp_free) and *length its size. */
char* dp_capture(const char* plan, uint64_t requestId, uint8_t** image, intptr_t* length);

/* {"retained": bool}: pins a window of an observation to a preview token, or
 * unpins the token when the request lacks the observation or window id. */
char* dp_preview_pin(const char* request);
/* {"window": object or null} for a pinned token (bare text). */
char* dp_preview_read(const char* token, uint64_t requestId);
/* {"started": bool}: starts the token's stream; one stream at a time. */
char* dp_preview_start(const char* token, uint64_t requestId);
/* Stops and forgets the token's stream; the pin stays. */
void dp_preview_stop(const char* token);
/* {"state": "live", "waiting" or "stopped", "sequence": n}; when the stream
 * holds a frame newer than `last`, its JPEG through *image and *length
 * (release it with dp_free). The caller sets them to null and 0 first. */
char* dp_preview_frame(const char* token, int32_t last, uint8_t** image, intptr_t* length);
/* How many preview streams the user stopped through the system. */
uint32_t dp_preview_revocation_count(void);

/* {"pid": number or null, "windowId": text or null} of the frontmost normal
 * window. */
char* dp_frontmost(void);
/* Posts one input event record (JSON); answers the result envelope. */
char* dp_post_input(const char* event);
/* {"characters": [...]}: what the key types with command in the user's
 * keyboard layouts, lowercased. */
char* dp_key_characters(uint16_t keyCode);
/* {"secondsSinceInput", "secureInput", "observer", "foregroundPid"}. Called on
 * the main thread it also starts the watch on the user's input or keeps it
 * alive; elsewhere it only reads. */
char* dp_input_state(void);
/* Stops the watch on the user's input; does nothing off the main thread. */
void dp_stop_input_watch(void);
/* Inspects, live and without changing anything, what an observation saw:
 * the target window, an element, the keyboard focus, what lies under a point
 * and, when asked, whether a pointer event can reach a window in the
 * background. A request with "activation" only vets that event against the
 * menu policy and answers the verdict. */
char* dp_inspect(const char* request, uint64_t requestId);
/* The live descendants of an observed element, breadth first within the
 * request's limits: {"outcome":"ok","present":bool,...}. */
char* dp_subtree(const char* request, uint64_t requestId);
/* Performs an accessibility action on an element of an observation or writes
 * one of its attributes, under the menu policy; answers the result envelope
 * ({"outcome":"ok","valueVerified":true} for a verified "AXValue" text). */
char* dp_element_action(const char* request, uint64_t requestId);
/* Moves, resizes or tiles a window of an observation ("move_window",
 * "resize_window", "tile_window") and answers the result envelope, with the
 * bounds the application took. Call it off the main thread while the main
 * thread serves its queue: tiling looks up the window's screen there. */
char* dp_window_action(const char* request, uint64_t requestId);
/* Brings a window of an observation to the front; answers the result
 * envelope after at most about 2 s. */
char* dp_activate(const char* request, uint64_t requestId);

#ifdef __cplusplus
}
#endif

#endif
