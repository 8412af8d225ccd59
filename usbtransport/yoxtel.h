#pragma once
/* The library's whole face to its client program: six plain C functions and
 * the notification callback. Everything else in the library stays hidden.
 * Kept to C89 (no line comments, no comma after an enum's last constant) so
 * that a client in any C or C++ takes it. */

#include <stdint.h>

#if defined(__GNUC__)
#define YOXTEL_API __attribute__((visibility("default")))
#else
#define YOXTEL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Codes handed to the client's callback. */
enum USBNotifyCode {
  NotifyDeviceOpened = 0x1000000,
  NotifyDeviceRemoved = 0x2000000,
  NotifyTransactionFinished = 0x3000000,
  NotifyRxAvailable = 0x4000000
};

/* Runs on the library's worker thread for finished transactions and received
 * packets, and on the library's monitor thread when the device opens or goes
 * away; the first opening is told within SetCallback, on its thread. It may
 * collect packets with GetNextFinishedPacket and GetNextRxPacket; from any
 * notification, DestroyUSB fails and CreateUSB returns null. */
typedef void (*USBNotifyCallback)(int32_t code);

YOXTEL_API void* CreateUSB(void);
YOXTEL_API int32_t DestroyUSB(void* handle);
YOXTEL_API int32_t GetNextFinishedPacket(void* handle, uint32_t* sequence, uint32_t* value,
                                         uint32_t* type, uint32_t* result, void* buffer,
                                         uint32_t* length);
YOXTEL_API int32_t GetNextRxPacket(void* handle, uint32_t* sequence, uint32_t* value,
                                   uint32_t* type, uint32_t* result, void* buffer,
                                   uint32_t* length);
YOXTEL_API int32_t SetCallback(void* handle, USBNotifyCallback callback);
YOXTEL_API int32_t StartTransaction(void* handle, uint8_t type, uint16_t value, const void* data,
                                    uint16_t length, uint32_t timeoutMs);

#ifdef __cplusplus
}
#endif
