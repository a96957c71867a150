// Makes every real sync to the disk fail from now on in this process, for
// tests that must tell a sync that was made from one that was only
// recorded: fsync, fdatasync, syncfs, sync_file_range and msync return the
// given error, through a seccomp filter that the kernel applies to each of
// them. A filter cannot be taken back, so call it only in a child process
// (run_in_child).
#pragma once

// False (errno set) when the kernel refuses the filter (a container may);
// the child then ends with SYNCS_FAIL_UNAVAILABLE and the test is skipped.
bool syncs_fail_from_now(int err);
enum { SYNCS_FAIL_UNAVAILABLE = 77 };
