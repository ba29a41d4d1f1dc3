inline Frame2: TFrame2 [1]
  Panels = <
    item [0]
      Text = 'Ready'
      Width = 100
    end
    item
      Bands = <
        item
          Lines.Strings = (
            'x')
          Data = {0A0B}
        end>
      Tags = <>
    end>
  inherited Button1: TButton
    Columns = <>
  end
end
