pub struct Cache<K, V, S = RandomState>
where
    K: Eq + Hash + Clone,
    V: ?Sized,
    S: BuildHasher + Default,
{
    map: HashMap<K, Box<V>, S>,
    capacity: usize,
}
