#pragma once

#include <string_view>

// The fixed texts of the Seatbelt profile, each copied whole into the
// profile. Every section opens with its own ";; --- ... ---" comment.
namespace seatbelt_common::profile_builder::sections {

// Always first: the header, the baseline every process needs, and the
// read-only system locations.
inline constexpr std::string_view kBaseline = R"SBPL((version 1)
(deny default)
;; --- baseline (required for any process to start) ---
(allow process-fork)
(allow process-exec)
(allow signal (target same-sandbox))
(allow sysctl-read)
(allow file-read-metadata)
(allow mach-lookup
    (global-name "com.apple.system.notification_center")
    (global-name "com.apple.system.logger")
    (global-name "com.apple.distributed_notifications@Uv3")
    (global-name "com.apple.CoreServices.coreservicesd")
    (global-name "com.apple.FSEvents"))
;; --- read-only access to system locations ---
;; `/` itself must be readable as data so the shell / loader can resolve
;; path lookups; without this the kernel kills the child during exec.
(allow file-read-data (literal "/"))
(allow file-read*
    (subpath "/bin")
    (subpath "/sbin")
    (subpath "/usr/bin")
    (subpath "/usr/sbin")
    (subpath "/usr/lib")
    (subpath "/usr/libexec")
    (subpath "/usr/share")
    (subpath "/System")
    (subpath "/Library")
    (subpath "/private/var/db/timezone")
    (subpath "/private/var/db/dyld")
    (subpath "/private/var/select")
    (subpath "/private/etc"))
;; Standard bit-bucket / entropy devices — read+write because shell
;; redirections (`>/dev/null`, `</dev/urandom`) need both directions.
;; Writes to /dev/null and /dev/zero are discarded; /dev/random and
;; /dev/urandom write to the entropy pool, which is harmless.
(allow file-read* file-write*
    (literal "/dev/null")
    (literal "/dev/zero")
    (literal "/dev/random")
    (literal "/dev/urandom"))
)SBPL";

// Followed by one rule granting the active developer directory.
inline constexpr std::string_view kDeveloperDirComment =
    R"SBPL(;; --- active developer directory (xcrun shims in /usr/bin) ---
)SBPL";

// Always: the inherited terminal.
inline constexpr std::string_view kPseudoTerminal =
    R"SBPL(;; --- pseudo-terminal access (inherited TTY when run under a pty) ---
(allow file-read* file-write* file-ioctl
    (literal "/dev/tty")
    (regex #"^/dev/ttys[0-9]+$"))
(allow file-read* (subpath "/dev/fd"))
)SBPL";

// Opens the readonly and readwrite path rules.
inline constexpr std::string_view kPolicyPathsComment =
    R"SBPL(;; --- policy.readonlyPaths / policy.readwritePaths (shallow-to-deep) ---
)SBPL";

// Outbound blocked; the host list is left to the test proxy.
inline constexpr std::string_view kOutboundDenyProxyEnforced =
    R"SBPL(;; --- network: default-deny; allowedHosts enforced by the SARN-run
;;     builtin test proxy, not the profile (Seatbelt cannot filter
;;     by host) ---
)SBPL";

// Outbound blocked, no host list.
inline constexpr std::string_view kOutboundDeny =
    R"SBPL(;; --- network: default-deny (no allow-network rules emitted) ---
)SBPL";

// Outbound allowed although a host list was given; the allow rules follow.
inline constexpr std::string_view kOutboundAllowHostsIgnored =
    R"SBPL(;; --- network: allowedHosts requested but Seatbelt cannot filter by host;
;;     default is already allow, so all outbound stays allowed ---
)SBPL";

// Outbound allowed; the allow rules follow.
inline constexpr std::string_view kOutboundAllowAny = R"SBPL(;; --- network: outbound allowed (any host) ---
)SBPL";

// The rules that open outbound networking.
inline constexpr std::string_view kOutboundAllowRules = R"SBPL((allow network-outbound)
(allow network-bind (local ip))
(allow system-socket)
)SBPL";

// Host loopback opened under a blocked outbound default.
inline constexpr std::string_view kHostLoopbackOpen =
    R"SBPL(;; --- network: ingress.hostLoopback=allow — open host loopback
;;     under an otherwise-deny egress default. Covers every
;;     address bound to this host; other machines stay denied ---
(allow network-outbound (remote ip "localhost:*"))
)SBPL";

// Host loopback closed under an allowed outbound default.
inline constexpr std::string_view kHostLoopbackClosed =
    R"SBPL(;; --- network: ingress.hostLoopback=deny — close host loopback,
;;     including this host's own non-loopback addresses ---
(deny network-outbound (remote ip "localhost:*"))
)SBPL";

// A remote proxy cannot be reached under a blocked default.
inline constexpr std::string_view kProxyNotExpressible =
    R"SBPL(;; --- network: non-loopback proxy cannot be expressed as a Seatbelt
;;     reachability rule; no outbound allow emitted (fail closed) ---
)SBPL";

// Inbound connections on local addresses.
inline constexpr std::string_view kLocalInbound =
    R"SBPL(;; --- network: allowLocalNetwork — accept inbound on local IPs ---
(allow network-inbound (local ip))
)SBPL";

// The sandboxed command may open its own pseudo-terminals.
inline constexpr std::string_view kNestedPty = R"SBPL(;; --- nestedPty: allow inner process to allocate its own pty ---
(allow pseudo-tty)
(allow file-read* file-write* file-ioctl
    (literal "/dev/ptmx"))
)SBPL";

// Keychain access up to the user keychain rule, whose first subpath
// (the user's keychain folder) is written between head and tail.
inline constexpr std::string_view kKeychainHead =
    R"SBPL(;; --- keychainAccess: Mach IPC for Keychain (securityd, prefs, XPC, LS) ---
(allow mach-lookup
    (global-name "com.apple.SecurityServer")
    (global-name "com.apple.securityd")
    (global-name "com.apple.trustd")
    (global-name "com.apple.trustd.agent")
    (global-name "com.apple.ocspd")
    (global-name "com.apple.cfprefsd.daemon")
    (global-name "com.apple.cfprefsd.agent")
    (global-name "com.apple.xpcd")
    (global-name-regex #"^com\.apple\.lsd\."))
;; --- keychainAccess: MDS keychain metadata + trustd protected store ---
(allow file-read*
    (subpath "/private/var/protected/trustd")
    (subpath "/private/var/db/mds"))
;; --- keychainAccess: user keychain DB + XPC/folder caches (read+write) ---
(allow file-read* file-write*
)SBPL";

inline constexpr std::string_view kKeychainTail = R"SBPL(    (subpath "/private/var/folders"))
)SBPL";

// Opens the caller-provided Mach services; one global-name line per
// service and a closing line follow.
inline constexpr std::string_view kExtraMachLookupsHead =
    R"SBPL(;; --- extraMachLookups: caller-provided Mach services ---
(allow mach-lookup
)SBPL";

// No user interface: WindowServer and LaunchServices are denied.
inline constexpr std::string_view kUiDisabled = R"SBPL(;; --- ui.disable: deny WindowServer + related ---
(deny mach-lookup
    (global-name "com.apple.windowserver.active")
    (global-name "com.apple.windowserver.session")
    (global-name "com.apple.coreservices.launchservicesd"))
)SBPL";

// User interface: WindowServer and LaunchServices are allowed.
inline constexpr std::string_view kUiEnabled = R"SBPL(;; --- ui enabled: allow WindowServer + LaunchServices ---
(allow mach-lookup
    (global-name "com.apple.windowserver.active")
    (global-name "com.apple.windowserver.session")
    (global-name "com.apple.coreservices.launchservicesd"))
)SBPL";

// Full GUI applications, only under an enabled user interface.
inline constexpr std::string_view kGuiAccess = R"SBPL(;; --- guiAccess: allow all Mach IPC for GUI applications ---
(allow mach-lookup)
(allow mach-register)
;; --- guiAccess: allow IOKit for GPU rendering ---
(allow iokit-open)
;; --- guiAccess: allow writing to per-user temp/cache ---
(allow file-read* file-write*
    (subpath "/private/tmp")
    (subpath "/private/var/folders"))
;; --- guiAccess: allow pseudo-TTY for shell sessions ---
(allow pseudo-tty)
(allow file-read* file-write* file-ioctl
    (regex #"/dev/ttys[0-9]+")
    (regex #"/dev/ptmx"))
;; --- guiAccess: allow POSIX IPC for GUI apps ---
(allow ipc-posix-shm-read-data ipc-posix-shm-write-data ipc-posix-shm-write-create)
)SBPL";

inline constexpr std::string_view kClipboardDenied = R"SBPL(;; --- ui.clipboard=none: deny pasteboard ---
(deny mach-lookup (global-name "com.apple.pasteboard.1"))
)SBPL";

inline constexpr std::string_view kClipboardAllowed = R"SBPL(;; --- clipboard enabled: allow pasteboard ---
(allow mach-lookup (global-name "com.apple.pasteboard.1"))
)SBPL";

// No synthetic input devices.
inline constexpr std::string_view kInjectionDenied = R"SBPL(;; --- ui.injection=false: deny HID iokit access ---
(deny iokit-open (iokit-user-client-class "IOHIDLibUserClient"))
)SBPL";

// Opens the denied paths, written last so they override every allow.
inline constexpr std::string_view kDeniedPathsComment =
    R"SBPL(;; --- policy.deniedPaths (override broader allow rules) ---
)SBPL";

// Actions of the path rules.
inline constexpr std::string_view kReadwriteAction = "allow file-read* file-write* network-bind network-outbound";
inline constexpr std::string_view kReadonlyAllowAction = "allow file-read*";
inline constexpr std::string_view kReadonlyDenyAction = "deny file-write* network-bind network-outbound";
inline constexpr std::string_view kDeniedAction = "deny file-read* file-write* network-bind network-outbound";

}  // namespace seatbelt_common::profile_builder::sections
