# A repeating timer that counts its own firings. Its wait is half a frame, so it fires once in
# every frame (the leftover wait only grows more negative).
extends Timer

var calls := 0


func _ready():
	wait_time = 0.5 / 60.0
	connect("timeout", self, "_on_timeout")
	start()


func _on_timeout():
	calls += 1
