#!/usr/bin/env bash
# A private one-node Slurm cluster on this machine, for the farm's test and benchmark:
# munged, slurmctld and slurmd with their key, sockets, ports, state, spool, logs and
# pid files all in one folder, so nothing of the system's own munge or Slurm is used.
# Needs root (SlurmUser=root; munged --force) and Debian's slurm-wlm and munge.
#
# Sourced:   slurm_node_start DIR   (exports SLURM_CONF; fails with a reason)
#            slurm_node_stop DIR    (cancels its jobs, stops its daemons by pid)
# Run:       tests/support/slurm_node.sh start DIR    prints the export line to use
#            tests/support/slurm_node.sh stop DIR

slurm_node_missing() { # prints what is missing to run a node here
  local p
  [ "$(id -u)" = 0 ] || echo "root (slurmctld runs as SlurmUser=root, munged with --force)"
  for p in munged mungekey slurmctld slurmd sbatch scontrol squeue scancel; do
    command -v "$p" >/dev/null 2>&1 || PATH="$PATH:/usr/sbin:/sbin" command -v "$p" >/dev/null 2>&1 \
      || echo "$p (Debian packages slurm-wlm and munge)"
  done
}

# A TCP port nobody listens on.
slurm_node_free_port() {
  local port
  for _ in $(seq 50); do
    port=$(( 20000 + RANDOM % 20000 ))
    if ! ss -Htln "sport = :$port" 2>/dev/null | grep -q .; then echo "$port"; return 0; fi
  done
  return 1
}

# slurm_node_wait_pid FILE SECONDS: waits for a daemon's pid file.
slurm_node_wait_pid() {
  local i
  for i in $(seq $(( $2 * 10 ))); do
    [ -s "$1" ] && kill -0 "$(cat "$1")" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

slurm_node_start() {
  local dir="$1" missing cpus
  missing="$(slurm_node_missing)"
  if [ -n "$missing" ]; then echo "cannot start a Slurm node, missing: $(echo $missing)" >&2; return 1; fi
  export PATH="$PATH:/usr/sbin:/sbin"
  mkdir -p "$dir/state" "$dir/spool" || return 1
  chmod 700 "$dir"
  dir="$(cd "$dir" && pwd)"

  mungekey --create --keyfile="$dir/munge.key" --force >/dev/null 2>&1 \
    || { dd if=/dev/urandom of="$dir/munge.key" bs=1024 count=1 status=none && chmod 600 "$dir/munge.key"; }
  munged --force --key-file="$dir/munge.key" --socket="$dir/munge.socket" --pid-file="$dir/munged.pid" \
         --log-file="$dir/munged.log" --seed-file="$dir/munged.seed" \
    || { echo "munged did not start: $(tail -n 3 "$dir/munged.log" 2>/dev/null)" >&2; return 1; }
  slurm_node_wait_pid "$dir/munged.pid" 10 || { echo "munged wrote no pid file" >&2; return 1; }

  # At least 4 slots, also on a 2-core machine: the segments' tasks may run side by side.
  cpus="$(nproc)"; [ "$cpus" -ge 4 ] || cpus=4
  cat >"$dir/slurm.conf" <<EOF
ClusterName=orvifarm
SlurmctldHost=localhost
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$(slurm_node_free_port)
SlurmdPort=$(slurm_node_free_port)
AuthType=auth/munge
AuthInfo=socket=$dir/munge.socket
CredType=cred/munge
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
PlugStackConfig=$dir/plugstack.conf
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
MpiDefault=none
SwitchType=switch/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SlurmdParameters=config_overrides
ReturnToService=2
JobCompType=jobcomp/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MinJobAge=600
InactiveLimit=0
KillWait=5
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=farm Nodes=localhost Default=YES MaxTime=INFINITE State=UP
EOF
  : >"$dir/plugstack.conf"
  export SLURM_CONF="$dir/slurm.conf"
  slurmctld -f "$SLURM_CONF" -i \
    || { echo "slurmctld did not start: $(tail -n 3 "$dir/slurmctld.log" 2>/dev/null)" >&2; return 1; }
  slurm_node_wait_pid "$dir/slurmctld.pid" 20 || { echo "slurmctld wrote no pid file: $(tail -n 3 "$dir/slurmctld.log")" >&2; return 1; }
  slurmd -f "$SLURM_CONF" -N localhost \
    || { echo "slurmd did not start: $(tail -n 3 "$dir/slurmd.log" 2>/dev/null)" >&2; return 1; }
  slurm_node_wait_pid "$dir/slurmd.pid" 20 || { echo "slurmd wrote no pid file: $(tail -n 3 "$dir/slurmd.log")" >&2; return 1; }
  # The node is usable once the controller lists it idle.
  local i state=""
  for i in $(seq 300); do
    state="$(sinfo -h -n localhost -o %T 2>/dev/null)"
    [ "$state" = idle ] && return 0
    sleep 0.1
  done
  echo "the Slurm node did not become idle (state: ${state:-none}): $(tail -n 3 "$dir/slurmd.log")" >&2
  return 1
}

slurm_node_stop() {
  local dir="$1" name names pid i
  [ -d "$dir" ] || return 0
  if [ -f "$dir/slurm.conf" ] && [ -s "$dir/slurmctld.pid" ] && kill -0 "$(cat "$dir/slurmctld.pid")" 2>/dev/null; then
    SLURM_CONF="$dir/slurm.conf" scancel --quiet --user=root 2>/dev/null
  fi
  # Both Slurm daemons at once, munged when they are gone; each by its pid file.
  local pids
  for names in "slurmd slurmctld" munged; do
    pids=()
    for name in $names; do
      [ -s "$dir/$name.pid" ] || continue
      pid="$(cat "$dir/$name.pid")"
      kill "$pid" 2>/dev/null && pids+=("$pid")
    done
    for pid in "${pids[@]}"; do
      for i in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -0 "$pid" 2>/dev/null && kill -9 "$pid" 2>/dev/null
    done
  done
  return 0
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  case "${1:-}" in
    start) slurm_node_start "$2" && echo "export SLURM_CONF=$SLURM_CONF" ;;
    stop) slurm_node_stop "$2" ;;
    *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
  esac
fi
