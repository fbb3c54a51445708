// Does nothing: what starting a program built like weekday costs.
int main()
{
    return 0;
}
