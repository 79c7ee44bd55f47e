"""A process's figures from /proc, for the service probes."""


def status_kib(pid, field):
    """The kibibytes of `field` (VmRSS, VmHWM, ...) in the process's status."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"no {field} for {pid}")
