#!/usr/bin/env bash
# By hand, as root: real machine faults under the built game, each printing the store's
# line, what the next start reads and what is left in the folder: (a) a full tmpfs while
# a damaged -wal needs recovery, then with space back; (b) a folder that is not writable
# (the file is), run as nobody; (c) a read-only file system. No file may be set aside
# while the machine is at fault, and K must read 123 every time.
#   BIN=build/app/stuntbike tools/store_machine_faults.sh
B=${BIN:-build/app/stuntbike}; export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
W=$(mktemp -d); mkdir -p $W/seed $W/mnt
printf 'store set int K 123\nquit\n' > $W/s.txt; printf 'store get K\nquit\n' > $W/g.txt
$B --headless --scene 1 --data-dir $W/seed --script $W/s.txt >/dev/null 2>&1
echo "== (a) full tmpfs while a damaged -wal needs a recovery"
mount -t tmpfs -o size=400k tmpfs $W/mnt; mkdir $W/mnt/d; cp $W/seed/settings.db $W/mnt/d/; head -c 5000 /dev/urandom > $W/mnt/d/settings.db-wal
dd if=/dev/zero of=$W/mnt/filler bs=1k count=10000 2>/dev/null
$B --headless --scene 1 --data-dir $W/mnt/d --script $W/g.txt 2>&1 | grep -E 'settings store|"key"'
ls $W/mnt/d | tr '\n' ' '; echo
rm $W/mnt/filler; echo "-- space back:"; $B --headless --scene 1 --data-dir $W/mnt/d --script $W/g.txt 2>&1 | grep -E 'settings store|"key"'; ls $W/mnt/d | tr '\n' ' '; echo; umount $W/mnt
echo "== (b) folder not writable (the file is), as nobody"
mkdir -p $W/ro; cp $W/seed/settings.db $W/ro/; chown -R nobody $W/ro; chmod 755 $W; chmod 555 $W/ro; chmod 644 $W/ro/settings.db
runuser -u nobody -- env SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null HOME=/tmp $B --headless --scene 1 --data-dir $W/ro --script $W/g.txt 2>&1 | grep -E 'settings store|"key"'
ls $W/ro | tr '\n' ' '; echo; chmod 755 $W/ro
echo "== (c) read-only file system"
mount -t tmpfs -o size=4m tmpfs $W/mnt; mkdir $W/mnt/d; cp $W/seed/settings.db $W/mnt/d/; mount -o remount,ro $W/mnt
$B --headless --scene 1 --data-dir $W/mnt/d --script $W/g.txt 2>&1 | grep -E 'settings store|"key"'; ls $W/mnt/d | tr '\n' ' '; echo; umount $W/mnt
rm -rf $W
