/* Helpers of the messages application; not an identifier file, so its enum is never read. */
typedef enum { SCR_ID_MSG_NEVER_READ = 9999 } messages_util_enum;
