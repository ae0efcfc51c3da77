# 300 boxes and balls in a 10 x 10 x 3 lattice (more layers for more), drifting sideways,
# falling onto a 60 m plane. Friction 0.36 on every surface: this engine takes the smaller of
# two frictions where ours multiplies them (0.6 each there), so contacts slide alike.
extends "res://frame_clock.gd"

var bodies := []


func _ready():
	workload = "falling"
	var mat := PhysicsMaterial.new()
	mat.friction = 0.36
	var floor_shape := BoxShape.new()
	floor_shape.extents = Vector3(30, 0.5, 30)
	var floor_body := StaticBody.new()
	floor_body.physics_material_override = mat
	floor_body.translation = Vector3(0, -0.5, 0)
	add_shape(floor_body, floor_shape)
	add_child(floor_body)
	var box := BoxShape.new()
	box.extents = Vector3(0.4, 0.4, 0.4)
	var ball := SphereShape.new()
	ball.radius = 0.4
	for i in sized(300):
		var b := RigidBody.new()
		b.physics_material_override = mat
		add_shape(b, box if i % 2 else ball)
		b.translation = Vector3((i % 10) * 1.3 - 6, 2 + (i / 100) * 1.4 + (i % 7) * 0.05, ((i / 10) % 10) * 1.3 - 6)
		b.linear_velocity = Vector3(i % 5 - 2, 0, i % 3 - 1)
		add_child(b)
		bodies.append(b)


func add_shape(body: Node, shape: Shape):
	var cs := CollisionShape.new()
	cs.shape = shape
	body.add_child(cs)


func check() -> int:
	var n := 0
	for b in bodies:
		n += 1 if b.sleeping else 0
	return n


func check_is_state() -> bool:
	return true
