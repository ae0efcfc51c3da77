# Times whole frames: the gap between this node's idle callbacks on consecutive frames, after a
# warm-up. Prints "<workload> frames N median_ms M mean_ms A check C" (the same line as our
# engine's bench_peer) and quits. Command-line words frames=N and warm=N change the counts;
# count=N scales the workload (see sized()).
extends Node

var workload := "?"
var frames := 600
var warm := 60
var count := 0
var _count := 0
var _last := 0
var _before := 0
var _ms := []


func _enter_tree():
	for a in OS.get_cmdline_args():
		if a.begins_with("frames="):
			frames = int(a.substr(7))
		elif a.begins_with("warm="):
			warm = int(a.substr(5))
		elif a.begins_with("count="):
			count = int(a.substr(6))


# The workload's size: count= when given, else its own default.
func sized(default_count: int) -> int:
	return count if count > 0 else default_count


# What the workload did so far (callbacks, firings, events, sleeping bodies).
func check() -> int:
	return 0


# Whether check() is a state at the end (true) or a count to take the warm-up's share from.
func check_is_state() -> bool:
	return false


func _process(_delta):
	var now := OS.get_ticks_usec()
	if _count > warm:
		_ms.append((now - _last) / 1000.0)
	_count += 1
	if _count == warm + 1:
		_before = check()
		now = OS.get_ticks_usec()  # the check itself is not part of a frame
	_last = now
	if _ms.size() < frames:
		return
	var total := 0.0
	for v in _ms:
		total += v
	_ms.sort()
	var done := check() if check_is_state() else check() - _before
	print("%s frames %d median_ms %.4f mean_ms %.4f check %d" % [workload, frames, _ms[_ms.size() / 2], total / _ms.size(), done])
	set_process(false)
	get_tree().quit()
