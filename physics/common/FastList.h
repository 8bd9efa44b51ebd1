#pragma once
// A singly linked list that grows at its head, with constant-time insertion and removal after a known node.
// Nodes are owned by the list; the node pointers handed out stay valid until their node is removed.
#include <memory>
#include <vector>

namespace GirderPhysics::Common {

template <typename T>
class FastList;

template <typename T>
class FastListNode {
public:
    explicit FastListNode(T element) : elem_(std::move(element)) {}
    T& Elem() { return elem_; }
    const T& Elem() const { return elem_; }
    FastListNode* Next() const { return next_.get(); }

private:
    friend class FastList<T>;
    T elem_;
    std::unique_ptr<FastListNode> next_;
};

template <typename T>
class FastList {
public:
    using Node = FastListNode<T>;

    FastList() = default;
    FastList(const FastList&) = delete;
    FastList& operator=(const FastList&) = delete;
    ~FastList() { Clear(); }

    Node* Begin() const { return head_.get(); }
    Node* End() const { return nullptr; }
    T& Front() const { return head_->Elem(); }
    int Count() const { return count_; }

    Node* Add(T element) {
        auto node = std::make_unique<Node>(std::move(element));
        node->next_ = std::move(head_);
        head_ = std::move(node);
        ++count_;
        return head_.get();
    }

    // Right after the node; at the head without one.
    Node* Insert(Node* node, T element) {
        if (!node) return Add(std::move(element));
        auto added = std::make_unique<Node>(std::move(element));
        added->next_ = std::move(node->next_);
        node->next_ = std::move(added);
        ++count_;
        return node->next_.get();
    }

    // Unlinks the node after previous (the head without one); returns the node that followed it.
    Node* Erase(Node* previous, Node* = nullptr) {
        std::unique_ptr<Node>& link = previous ? previous->next_ : head_;
        if (!link) return nullptr;
        std::unique_ptr<Node> removed = std::move(link);
        link = std::move(removed->next_);
        --count_;
        return link.get();
    }

    Node* Pop() { return Erase(nullptr); }

    bool Remove(const T& element) {
        Node* previous = nullptr;
        for (Node* n = Begin(); n; previous = n, n = n->Next())
            if (n->Elem() == element) {
                Erase(previous);
                return true;
            }
        return false;
    }

    Node* Find(const T& element) const {
        for (Node* n = Begin(); n; n = n->Next())
            if (n->Elem() == element) return n;
        return nullptr;
    }
    bool Has(const T& element) const { return Find(element) != nullptr; }
    bool Empty() const { return !head_; }

    // Counts by walking the list.
    int Size() const {
        int size = 0;
        for (Node* n = Begin(); n; n = n->Next()) ++size;
        return size;
    }

    // One node at a time, so a long list never unwinds recursively.
    void Clear() {
        while (head_) head_ = std::move(head_->next_);
        count_ = 0;
    }

    std::vector<T> GetListOfElements() const {
        std::vector<T> elements;
        for (Node* n = Begin(); n; n = n->Next()) elements.push_back(n->Elem());
        return elements;
    }

private:
    std::unique_ptr<Node> head_;
    int count_ = 0;
};

}  // namespace GirderPhysics::Common
